// The stand-in PC: its devices, the session with the host at its service points (pacing, the key
// script, stop keys, Pause, study mode, the one record of the keys held), and the one way the
// process ends, whether the program exits or the run fails. What the run writes is its
// RunOutputs'.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/base/exit_codes.h"
#include "platform/machine/backend_table.h"
#include "platform/machine/pacer.h"
#include "platform/machine/plan.h"
#include "platform/machine/settled_picture.h"
#include "platform/machine/snapshots.h"
#include "platform/machine/study.h"
#include "platform/outputs/run_outputs.h"
#include "platform/pc/board.h"
#include "platform/pc/devices.h"
#include "platform/pc/pc.h"
#include "platform/settings/key_script.h"
#include "platform/settings/settings.h"

namespace host::machine {

class Machine final : public pc::Board, private backend::HostEvents {
 public:
  Machine();

  pc::Devices& devices() override { return devices_; }
  const pc::Devices& devices() const { return devices_; }

  // The state a program finds when it is loaded, with no back end and no settings.
  void Reset(std::size_t dos_memory_bytes);
  // The program that runs, as every line the machine says names it; before it starts.
  void Name(const pc::Program& program);
  // What study mode keeps of the run, for its benchmark.
  const Snapshots& snapshots() const { return run_.snapshots; }
  // What a back end opened for this machine raises its host's events to.
  backend::HostEvents& Events() { return *this; }
  void Start(const pc::Program& program, const Plan& plan, OpenedBackend backend);
  // Enters the started program, which ends through Exit; with FLOW_LOOP, enters it again on a
  // fresh PC whenever its picture has settled or its cycle has lasted FLOW_LOOP_BOUND.
  [[noreturn]] void Run(const pc::Program& program);

  // A key event of the key script: the bytes the keyboard sends for it, a release of a key not
  // held included (as a keyboard can send after a focus change).
  void Key(const base::PcKey& key, base::KeyAction action);

  // Host events, requested stops and due script entries; at every service point.
  void ServicePoint() override;
  // A keyboard poll: counts the frame, then paces, captures and shows it.
  void KeyboardPoll() override;
  // The BIOS keyboard service's wait: until a keystroke is in the buffer, then removes it.
  uint16_t WaitForKeystroke() override;

  void TextModeSet()
      override;  // the moment of the `last` capture; a run that never sets it has none

  // The program's exit: the host given back, the outputs closed, the process ended.
  [[noreturn]] void Exit(int code) override;
  // The one fatal path, from the machine, before the start or from a back end's HostLost: one line
  // on standard error, then as Exit with `code`, one of exit_codes.h.
  [[noreturn]] void Fatal(int code, const std::string& line);

 private:
  void HostKey(const base::PcKey& key, base::KeyAction action) override;
  void StudyControl(const base::PcKey& key, base::KeyAction action) override;
  // True when study mode takes the key, as it does every key while studying, and F2.
  bool KeyToStudy(const base::PcKey& key, base::KeyAction action);
  void KeysLost() override;
  void StopAsked() override;
  void DrewWhileWaiting() override;
  std::string SnapshotAsked() override;
  [[noreturn]] void HostLost(const std::string& reason) override;
  std::optional<backend::PixelInspection> InspectPixel(int x, int y) override;
  std::optional<backend::OverlayMap> InspectOverlay(pc::Overlay which) override;
  bool Holds(const base::PcKey& key) const;
  void DeliverStopKey();
  // Until the poll just counted is due, handling the host as it goes. True when it waited, and so
  // served the host as the poll became due.
  bool AwaitPoll();
  // Host events and stop signals, without waiting.
  void PumpHost();
  void DeliverEntry(const settings::ScriptEntry& entry);
  void DeliverDueEntries();
  // Pause: the program waits here until the next key press while the host is still served.
  void Hold();
  // Until `done`: the key script's next entry at once (no poll counts frames while the program
  // waits), else the host's keys as they come; with neither, the run ends with code 3 and the
  // program "`waiting`" said.
  void WaitFor(const std::function<bool()>& done, const std::string& waiting);
  backend::ScreenState CurrentScreen() const;
  // FLOW_LOOP: the rule that starts the program again now, if one does and no key is in flight.
  const char* StartAgainRule() const;
  // Headless, a whole poll gone by with no keys left to give: nothing can end the program now.
  void EndIfNoKeysLeft();
  [[noreturn]] void Finish(int code);

  // Study mode (machine_study.cpp). Running on, unseen, to the frame study mode is to hold.
  bool Unseen() const;
  // At the end of a poll: keeps the run's snapshot when one is due.
  void KeepSnapshot();
  // At the end of a poll in study mode: holds the frame asked for, shown, until study mode asks
  // for another (and returns to run on to it, from a snapshot before it when it lies behind) or
  // is left.
  void Studied();
  std::unique_ptr<const Snapshot> Capture() const;
  void Restore(const Snapshot& snapshot);
  // Holding a frame, still and with nothing asked: whether to run ahead meanwhile.
  bool ShouldExplore() const;
  void StartExploring();
  void StopExploring();
  void LeaveStudy();

  // What one run of the machine holds beside the PC, all given its value at load by one
  // assignment.
  struct RunState {
    OpenedBackend host = OpenIdleBackend();  // the back end, and what it is
    settings::KeyScript script;
    std::string keys_name = "FLOW_KEYS";  // as the script was given, for the messages that name it
    std::size_t next_entry = 0;
    Pacer pacer{};
    outputs::RunOutputs outputs;
    uint64_t frames = 0;
    int stop_keys_due = 0;  // of the Esc press and release a stop request sends
    std::optional<uint64_t> last_stop_key_frame;
    bool finishing = false;

    std::size_t dos_memory_bytes = pc::DefaultDosMemoryBytes;
    bool loop = false;
    std::optional<uint64_t> loop_bound_frames;
    SettledPicture settled;
    // Pressed and not yet released, from the host and the key script alike, oldest first.
    std::vector<const base::PcKey*> held_keys;
    bool key_since_poll = false;  // a key event since the last poll ended
    // Headless: the poll by which the key script and the stop's keys were all delivered.
    std::optional<uint64_t> keys_spent_at;
    std::vector<outputs::Restart> restarts;

    // Kept where a person can study the run: a back end with live keys, a program with a state.
    bool keeps_snapshots = false;
    Snapshots snapshots;
    Study study;
    // While study mode holds a frame and waits, it runs ahead, unseen, to StudyHorizon, keeping
    // spread snapshots, so that a seek to any frame up to it is quick: in turns of
    // ExploringTurn, going back to the frame held between them, so that the display is tended.
    struct {
      bool active = false;
      bool interrupted = false;  // by a key or a stop: back at once
      base::Clock::time_point turn_ends;
      uint64_t reached = 0;                   // the furthest frame run to
      std::unique_ptr<const Snapshot> held;   // the frame held, to go back to
      std::unique_ptr<const Snapshot> front;  // where the last turn stopped, to go on from
    } exploring;
    uint64_t frames_to_outputs = 0;  // the outputs see each frame once, the first time it is run
  };

  pc::Devices devices_;
  std::string program_name_ = "pc";
  const pc::Program* program_ = nullptr;
  RunState run_;
};

Machine& TheMachine();

}  // namespace host::machine
