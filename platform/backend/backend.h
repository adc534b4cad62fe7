// The boundary between the stand-in PC and the host it is shown on.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/base/clock.h"
#include "platform/base/keys.h"
#include "platform/base/palette.h"

namespace pc {

// No back end of the kind asked for can be opened here; what() is the one line to show.
class BackendUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where a back end sends the keys a person presses on the host.
class KeySink {
 public:
  virtual void HostKey(const PcKey& key, KeyAction action) = 0;
  // Closing the window or Ctrl+C: the program is asked to end through its own exit.
  virtual void StopRequested() = 0;
  // The back end put a new picture of the Screen on the display while it waited (a picture Show
  // puts there, its answer tells), so that a recording holds it.
  virtual void PictureShown() = 0;
  // A person asked for a capture of the Screen (F12). Returns the file written; throws
  // std::runtime_error with the reason when it cannot be written.
  virtual std::string SnapshotRequested() = 0;
  // The host's display went away: the run ends with this reason as its one line, what it writes
  // still written, and exit code 1.
  [[noreturn]] virtual void HostLost(const std::string& reason) = 0;

 protected:
  ~KeySink() = default;
};

// What the PC shows at a service point.
struct Display {
  const uint8_t* screen;
  const DacPalette& palette;
  uint64_t palette_generation;  // changes whenever an entry of the palette changes
  uint8_t video_mode;
  uint64_t frame;
  bool paused;  // Pause holds the program: the picture stands still until a key
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Pace when FLOW_SPEED is not given; none for as fast as the host runs.
  virtual std::optional<double> DefaultSpeed() const = 0;
  // True when a person can type keys, so a program waiting for one can wait.
  virtual bool HasLiveKeys() const = 0;
  // False when no picture is ever shown: a recording then holds every frame counted.
  virtual bool ShowsPictures() const = 0;

  // Host events since the last call, without waiting.
  virtual void Pump(KeySink& keys) = 0;
  // Called at every keyboard poll; shows the Screen when a new picture is due. True when this
  // call put a new picture on the host's display (so a recording can hold what was seen).
  virtual bool Show(const Display& display) = 0;
  // Waits on the host until `deadline` (none: as long as nothing happens), handling its events
  // as they come, keys to `keys` as they are pressed, and redrawing the picture when the host
  // asks. Returns at the deadline or earlier: when the host wake descriptor (host_wake.h) is
  // readable, after host events, or after a short while; the caller checks what it waits for
  // and calls again. A picture drawn meanwhile is told to `keys` (PictureShown).
  virtual void WaitUntil(KeySink& keys, const Display& display,
                         std::optional<Clock::time_point> deadline) = 0;
  // How many pictures the back end has put on the display, from Show and from its waits alike;
  // the report tells it, beside the frames a recording holds.
  virtual uint64_t PicturesShown() const { return 0; }
  // Gives the host back what the back end took (the window, the terminal's modes).
  virtual void Close() = 0;
};

}  // namespace pc
