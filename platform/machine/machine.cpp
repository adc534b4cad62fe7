#include "platform/machine/machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/backend/emergency_restore.h"
#include "platform/backend/host_wake.h"
#include "platform/base/clock.h"
#include "platform/machine/backend_table.h"
#include "platform/machine/private/stop_signals.h"

namespace host::machine {

Machine& TheMachine() {
  static Machine machine;
  return machine;
}

Machine::Machine() {
  pc::InstallBoard(*this);
  Reset(pc::DefaultDosMemoryBytes);
}

void Machine::Reset(std::size_t dos_memory_bytes) {
  devices_.Reset(dos_memory_bytes);
  run_ = RunState{};
  run_.dos_memory_bytes = dos_memory_bytes;
}

void Machine::Name(const pc::Program& program) {
  program_name_ = program.name;
}

void Machine::Start(const pc::Program& program, const Plan& plan, OpenedBackend backend) {
  const settings::Settings& settings = plan.settings;
  Reset(settings.dos_memory_bytes);
  program_name_ = program.name;
  program_ = &program;
  run_.loop = settings.loop;
  if (settings.loop_bound_seconds)
    run_.loop_bound_frames = *settings.loop_bound_seconds * PollsPerSecond;
  run_.pacer = Pacer(settings.speed_given ? settings.speed : backend.is->default_speed);
  run_.host = std::move(backend);
  run_.script = settings.keys;
  run_.keys_name = settings.NameOf("FLOW_KEYS");
  run_.keeps_snapshots = run_.host.is->live_keys && program.state.data != nullptr;
  if (settings.study_frame && run_.keeps_snapshots)
    run_.study.Begin(*settings.study_frame);
  try {
    run_.outputs =
        outputs::RunOutputs(settings, plan.outputs, program.name, run_.host.is->ShowsPictures());
  } catch (const std::runtime_error& error) {
    Fatal(base::ExitOutputFailed, error.what());
  }
}

namespace {

// Thrown at a poll to leave the program for a start again; caught in Machine::Run.
struct StartAgain {
  const char* rule;
};

}  // namespace

void Machine::Run(const pc::Program& program) {
  for (;;) {
    try {
      EnterProgram(program);
    } catch (const StartAgain& again) {
      // The session goes on (the frames, the key script, the outputs); the PC is a fresh one.
      run_.restarts.push_back({.after_frame = run_.frames, .rule = again.rule});
      devices_.Reset(run_.dos_memory_bytes);
      run_.settled.Forget();
    }
  }
}

const char* Machine::StartAgainRule() const {
  // A key the program has not yet read, or one held down, would be lost to the fresh PC, which
  // would then never see it released.
  // Study mode runs the program as a headless run would, which no key reaches.
  if (!run_.study.active() &&
      (!run_.held_keys.empty() || run_.key_since_poll || run_.stop_keys_due != 0))
    return nullptr;
  if (run_.settled.Settled())
    return "settled";
  const uint64_t cycle_frames =
      run_.frames - (run_.restarts.empty() ? 0 : run_.restarts.back().after_frame);
  if (run_.loop_bound_frames && cycle_frames >= *run_.loop_bound_frames)
    return "bound";
  return nullptr;
}

bool Machine::Holds(const base::PcKey& key) const {
  return std::find(run_.held_keys.begin(), run_.held_keys.end(), &key) != run_.held_keys.end();
}

void Machine::Key(const base::PcKey& key, base::KeyAction action) {
  run_.key_since_poll = true;
  run_.snapshots.KeyReached();
  // Pause sends its whole sequence at the press, and nothing when it is let go.
  const bool can_be_held = key.sequence == nullptr || !key.sequence->release.empty();
  if (action == base::KeyAction::Release)
    std::erase(run_.held_keys, &key);
  else if (can_be_held && !Holds(key))
    run_.held_keys.push_back(&key);
  devices_.KeyEvent(key, action);
}

bool Machine::KeyToStudy(const base::PcKey& key, base::KeyAction action) {
  run_.exploring.interrupted = true;  // a key while study mode runs ahead ends the run ahead
  if (!(run_.keeps_snapshots || run_.study.active()) || !run_.study.Key(key, action))
    return false;
  if (run_.study.AskedToBegin())
    devices_.bios.EndHold();  // study mode begins at the end of the poll that Pause holds
  return true;
}

void Machine::StudyControl(const base::PcKey& key, base::KeyAction action) {
  KeyToStudy(key, action);
}

void Machine::HostKey(const base::PcKey& key, base::KeyAction action) {
  if (KeyToStudy(key, action))
    return;
  // A release the PC never saw pressed (the focus came back with the key down) is not passed on.
  if (action == base::KeyAction::Release && !Holds(key))
    return;
  Key(key, action);
}

void Machine::KeysLost() {
  run_.study.LetGo();
  if (run_.study.active())
    return;  // released when study mode is left
  while (!run_.held_keys.empty())
    Key(*run_.held_keys.back(), base::KeyAction::Release);
}

void Machine::StopAsked() {
  run_.exploring.interrupted = true;
  run_.pacer.Stop();
  devices_.bios.EndHold();  // so that the Esc press reaches the program
  if (run_.stop_keys_due == 0) {
    run_.stop_keys_due = 2;
    run_.last_stop_key_frame.reset();
  }
}

void Machine::DeliverStopKey() {
  // Each of the stop's Esc press and release comes last at a poll of its own, so that no key the
  // host sends with the stop (the Alt release of an Alt+F4) is what the program reads instead.
  if (run_.stop_keys_due == 0 || run_.last_stop_key_frame == run_.frames)
    return;
  Key(*base::FindKey("Esc"),
      run_.stop_keys_due == 2 ? base::KeyAction::Press : base::KeyAction::Release);
  --run_.stop_keys_due;
  run_.last_stop_key_frame = run_.frames;
}

void Machine::DrewWhileWaiting() {
  if (run_.study.active())
    return;  // the outputs hold the run, not what a person studies
  run_.outputs.PictureShown(devices_.video.screen(), devices_.dac.palette());
}

std::string Machine::SnapshotAsked() {
  if (run_.exploring.active)
    StopExploring();  // back to the frame held, which the capture is of
  return run_.outputs.Snapshot(run_.frames, devices_.video.screen(), devices_.dac.palette());
}

void Machine::HostLost(const std::string& reason) {
  Fatal(base::ExitNoWindow, reason);
}

void Machine::DeliverEntry(const settings::ScriptEntry& entry) {
  for (const settings::ScriptEvent& event : entry.events) {
    Key(*event.key, event.action);
  }
}

void Machine::DeliverDueEntries() {
  while (run_.next_entry < run_.script.size() &&
         run_.script[run_.next_entry].frame <= run_.frames) {
    DeliverEntry(run_.script[run_.next_entry++]);
  }
}

void Machine::PumpHost() {
  backend::ClearHostWake();  // before the back end and the stop check look at the signals' flags
  run_.host.backend->Pump();
  if (TakeStopSignal())
    StopAsked();
}

void Machine::ServicePoint() {
  if (run_.study.active()) {
    // Study mode hears the host only at a poll, holding a frame (F12 names the frame held).
    if (TakeStopSignal())
      StopAsked();
    return;
  }
  PumpHost();
  DeliverDueEntries();
  if (devices_.bios.Held())
    Hold();
}

void Machine::Hold() {
  const base::Clock::time_point held_since = base::Now();
  WaitFor([this] { return !devices_.bios.Held(); },
          "is held by Pause but " + run_.keys_name +
              " has no more; follow \"Pause\" in the key script with a key press such as "
              "\"Enter\"");
  run_.pacer.Hold(base::Now() - held_since);
}

void Machine::WaitFor(const std::function<bool()>& done, const std::string& waiting) {
  while (!done()) {
    if (run_.next_entry < run_.script.size()) {
      DeliverEntry(run_.script[run_.next_entry++]);
    } else if (run_.host.is->live_keys) {
      // The Screen as it stands, as a monitor shows video memory; drawn when a picture is due.
      if (run_.host.backend->ShowIfDue(CurrentScreen()))
        DrewWhileWaiting();
      run_.host.backend->WaitUntil(CurrentScreen(), std::nullopt);
      PumpHost();
      DeliverStopKey();
    } else {
      Fatal(base::ExitScriptOutOfKeys, waiting);
    }
  }
}

void Machine::KeyboardPoll() {
  // Before the frame counts, so that the program has read what the last poll delivered.
  if (run_.loop) {
    if (const char* rule = StartAgainRule())
      throw StartAgain{rule};
  }
  ++run_.frames;
  if (run_.study.active()) {
    ServicePoint();  // study mode paces, shows and hears the host itself
  } else {
    if (!AwaitPoll())
      ServicePoint();
    DeliverStopKey();
    EndIfNoKeysLeft();
    const bool shown = run_.host.backend->ShowIfDue(CurrentScreen());
    // A frame run again after study mode was left is not given to the outputs a second time.
    if (run_.frames > run_.frames_to_outputs) {
      run_.frames_to_outputs = run_.frames;
      try {
        run_.outputs.Poll(run_.frames, shown, devices_.video.screen(), devices_.dac.palette());
      } catch (const std::runtime_error& error) {
        Fatal(base::ExitOutputFailed, error.what());
      }
    }
  }
  if (run_.loop)
    run_.settled.Poll(devices_.video.screen(), devices_.dac.palette());
  run_.key_since_poll = false;
  KeepSnapshot();
  if (run_.study.AskedToBegin())
    run_.study.Begin(run_.frames);
  if (run_.study.active())
    Studied();
}

void Machine::EndIfNoKeysLeft() {
  // With no script at all the board is driven by code (a test, a benchmark), not by a run.
  if (run_.script.empty() || run_.host.is->live_keys || run_.next_entry < run_.script.size() ||
      run_.stop_keys_due != 0) {
    run_.keys_spent_at.reset();
    return;
  }
  // The poll at which the last keys came gave the program its chance to read them.
  if (run_.keys_spent_at) {
    Fatal(base::ExitScriptOutOfKeys,
          "the key script ended at frame " + std::to_string(*run_.keys_spent_at) +
              " and the program had not ended; end the key script with a key "
              "that ends the program, such as \"Esc\"");
  }
  run_.keys_spent_at = run_.frames;
}

bool Machine::AwaitPoll() {
  // A stop request during the wait ends the pacing, and with it the wait.
  bool serviced = false;
  std::optional<base::Clock::time_point> due;
  while ((due = run_.pacer.DueTime(run_.frames)) && base::Now() < *due) {
    run_.host.backend->WaitUntil(CurrentScreen(), *due);
    ServicePoint();
    serviced = true;
  }
  return serviced;
}

uint16_t Machine::WaitForKeystroke() {
  ServicePoint();
  DeliverStopKey();
  WaitFor([this] { return !devices_.bios.Empty(); },
          "waits for a key (BIOS keyboard service) but " + run_.keys_name +
              " has no more; end the key script with a key press such as \"Enter\"");
  return devices_.bios.RemoveOldest();
}

void Machine::TextModeSet() {
  try {
    run_.outputs.TextModeSet(devices_.video.screen(), devices_.dac.palette());
  } catch (const std::runtime_error& error) {
    Fatal(base::ExitOutputFailed, error.what());
  }
}

backend::ScreenState Machine::CurrentScreen() const {
  return {devices_.video.screen(),
          devices_.dac.palette(),
          devices_.dac.generation(),
          devices_.video.mode(),
          run_.frames,
          devices_.bios.Held() && !run_.study.active(),
          run_.study.active() ? &run_.study.status() : nullptr};
}

// The one place the process ends, but for a second stop signal's end at once.
void Machine::Finish(int code) {
  if (run_.finishing) {
    // Ending failed on the way (the display went away as the window closed): what a second stop
    // signal would keep is kept, and the host given back as from a crash.
    outputs::RunOutputs::CloseAtSignal();
    backend::RunEmergencyRestore();
    std::fflush(stderr);
    std::_Exit(code);
  }
  run_.finishing = true;
  run_.host.backend->Close();  // so that what the outputs say is seen on the terminal given back
  const int exit_code = run_.outputs.Finish(devices_.video.screen(),
                                            {.program = program_name_,
                                             .exit_code = code,
                                             .frames = run_.frames,
                                             .pictures_shown = run_.host.backend->PicturesDrawn(),
                                             .video_mode = devices_.video.mode(),
                                             .port60 = devices_.keyboard.port60(),
                                             .keyboard_buffer = devices_.bios.Keystrokes(),
                                             .palette = devices_.dac.palette(),
                                             .restarts = run_.restarts});
  std::fflush(stdout);
  std::exit(exit_code);
}

void Machine::Exit(int code) {
  Finish(code);
}

void Machine::Fatal(int code, const std::string& line) {
  run_.outputs.MakeWayForALine();
  std::fprintf(stderr, "%s: %s\n", program_name_.c_str(), line.c_str());
  Finish(code);
}

}  // namespace host::machine
