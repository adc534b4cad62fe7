// The contract between the machine and a back end, the one boundary between the stand-in PC and
// the host it is shown on: what the machine gives a back end when it opens it (the view asked
// for, and the host events the back end may raise), and what a back end gives back.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/backend/study.h"
#include "platform/backend/view_options.h"
#include "platform/base/clock.h"
#include "platform/base/keys.h"
#include "platform/base/palette.h"

namespace host::backend {

// No back end of the kind asked for can be opened here; what() is the one line to show.
class BackendUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a back end tells the machine of the host, at any of its calls while it is open.
class HostEvents {
 public:
  // A key pressed (again, for an auto-repeat) or released on the host. The machine keeps the one
  // record of the keys held: a release of a key the PC does not hold is not passed on.
  virtual void HostKey(const base::PcKey& key, base::KeyAction action) = 0;
  // A key of the host's own study controls (the page's buttons): study mode's alone, F2 begins
  // it, and one that comes once study mode has been left (a button pressed twice) is dropped
  // rather than given to the program.
  virtual void StudyControl(const base::PcKey& key, base::KeyAction action) = 0;
  // The host will send no release of the keys held now (its window lost the focus, or closed):
  // the machine releases each of them.
  virtual void KeysLost() = 0;
  // Closing the window or Ctrl+C: the program is asked to end through its own exit.
  virtual void StopAsked() = 0;
  // The back end put a new picture of the Screen on the display while it waited (a picture
  // ShowIfDue puts there, its answer tells), so that a recording holds it.
  virtual void DrewWhileWaiting() = 0;
  // A person asked for a capture of the Screen (F12). Returns the file written; throws
  // std::runtime_error with the reason when it cannot be written.
  virtual std::string SnapshotAsked() = 0;
  // The host's display went away: the machine's one fatal path ends the run with this reason as
  // its one line, what it writes still written, and exit code 1. A back end never exits itself.
  [[noreturn]] virtual void HostLost(const std::string& reason) = 0;
  // In study mode, what the pixel (x, y) of the frame held is made of; none outside it.
  virtual std::optional<PixelInspection> InspectPixel(int x, int y) = 0;
  // In study mode, the overlay's map of the frame held; none outside it, or for an overlay the
  // program does not have.
  virtual std::optional<OverlayMap> InspectOverlay(pc::Overlay which) = 0;

 protected:
  ~HostEvents() = default;
};

// What the PC shows at a service point.
struct ScreenState {
  const uint8_t* screen;
  const base::DacPalette& palette;
  uint64_t palette_generation;  // changes whenever an entry of the palette changes
  uint8_t video_mode;
  uint64_t frame;
  bool paused;  // Pause holds the program: the picture stands still until a key
  const StudyStatus* study = nullptr;  // in study mode, the frame held and how it moves on
};

// What holds the program, for a title or a status line: "paused", or study mode's frame as
// "frame 150 (study)"; empty while it runs.
std::string HeldNote(const ScreenState& state);

class Backend {
 public:
  virtual ~Backend() = default;

  // What a back end is (whether it has live keys, its default speed, whether it shows pictures)
  // is said once, in its row of the machine's table; this is only what it does.

  // Host events since the last call, without waiting.
  virtual void Pump() = 0;
  // Called at every keyboard poll; shows the Screen when a new picture is due. True when this
  // call put a new picture on the host's display (so a recording can hold what was seen).
  virtual bool ShowIfDue(const ScreenState& state) = 0;
  // Waits on the host until `deadline` (none: as long as nothing happens), handling its events
  // as they come and redrawing the picture when the host asks. Returns at the deadline or
  // earlier: when the host wake descriptor (host_wake.h) is readable, after host events, or
  // after a short while; the caller checks what it waits for and calls again. A picture drawn
  // meanwhile is told (DrewWhileWaiting).
  virtual void WaitUntil(const ScreenState& state,
                         std::optional<base::Clock::time_point> deadline) = 0;
  // How many pictures the back end has put on the display, from ShowIfDue and from its waits
  // alike; the report tells it, beside the frames a recording holds.
  virtual uint64_t PicturesDrawn() const { return 0; }
  // Gives the host back what the back end took (the window, the terminal's modes).
  virtual void Close() = 0;
};

// What the machine gives a back end when it opens it.
struct BackendOpening {
  const ViewOptions& view;  // how the person asked to see the pc::Screen
  // What the back end was asked for by, for its messages to name: --video or FLOW_VIDEO.
  std::string_view video_named_by;
  const char* program_name;  // for the window's title and the back end's messages
  HostEvents& events;        // where the back end raises the host's events until it is closed
};

// Opens a back end; throws BackendUnavailable with the one line to show when it cannot open here.
using BackendOpener = std::unique_ptr<Backend> (*)(const BackendOpening& opening);

}  // namespace host::backend
