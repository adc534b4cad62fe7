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
  OpenedBackend idle = OpenIdleBackend();
  backend_ = std::move(idle.backend);
  backend_is_ = idle.is;
  script_.clear();
  next_entry_ = 0;
  pacer_ = Pacer{};
  outputs_ = outputs::RunOutputs{};
  frames_ = 0;
  stop_keys_due_ = 0;
  finishing_ = false;
  dos_memory_bytes_ = dos_memory_bytes;
  loop_ = false;
  loop_bound_frames_.reset();
  settled_ = SettledPicture{};
  held_keys_.clear();
  key_since_poll_ = false;
  keys_spent_at_.reset();
  restarts_.clear();
}

void Machine::Name(const pc::Program& program) {
  program_name_ = program.name;
}

void Machine::Start(const pc::Program& program, const Plan& plan, OpenedBackend backend) {
  const settings::Settings& settings = plan.settings;
  Reset(settings.dos_memory_bytes);
  program_name_ = program.name;
  loop_ = settings.loop;
  if (settings.loop_bound_seconds)
    loop_bound_frames_ = *settings.loop_bound_seconds * PollsPerSecond;
  pacer_ = Pacer(settings.speed_given ? settings.speed : backend.is->default_speed);
  backend_ = std::move(backend.backend);
  backend_is_ = backend.is;
  script_ = settings.keys;
  try {
    outputs_ =
        outputs::RunOutputs(settings, plan.outputs, program.name, backend_is_->ShowsPictures());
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
      restarts_.push_back({.after_frame = frames_, .rule = again.rule});
      devices_.Reset(dos_memory_bytes_);
      settled_.Forget();
    }
  }
}

const char* Machine::StartAgainRule() const {
  // A key the program has not yet read, or one held down, would be lost to the fresh PC, which
  // would then never see it released.
  if (!held_keys_.empty() || key_since_poll_ || stop_keys_due_ != 0)
    return nullptr;
  if (settled_.Settled())
    return "settled";
  const uint64_t cycle_frames = frames_ - (restarts_.empty() ? 0 : restarts_.back().after_frame);
  if (loop_bound_frames_ && cycle_frames >= *loop_bound_frames_)
    return "bound";
  return nullptr;
}

bool Machine::Holds(const base::PcKey& key) const {
  return std::find(held_keys_.begin(), held_keys_.end(), &key) != held_keys_.end();
}

void Machine::Key(const base::PcKey& key, base::KeyAction action) {
  key_since_poll_ = true;
  // Pause sends its whole sequence at the press, and nothing when it is let go.
  const bool can_be_held = key.sequence == nullptr || !key.sequence->release.empty();
  if (action == base::KeyAction::Release)
    std::erase(held_keys_, &key);
  else if (can_be_held && !Holds(key))
    held_keys_.push_back(&key);
  devices_.KeyEvent(key, action);
}

void Machine::HostKey(const base::PcKey& key, base::KeyAction action) {
  // A release the PC never saw pressed (the focus came back with the key down) is not passed on.
  if (action == base::KeyAction::Release && !Holds(key))
    return;
  Key(key, action);
}

void Machine::KeysLost() {
  while (!held_keys_.empty())
    Key(*held_keys_.back(), base::KeyAction::Release);
}

void Machine::StopAsked() {
  pacer_.Stop();
  devices_.bios.EndHold();  // so that the Esc press reaches the program
  if (stop_keys_due_ == 0) {
    stop_keys_due_ = 2;
    last_stop_key_frame_.reset();
  }
}

void Machine::DeliverStopKey() {
  // Each of the stop's Esc press and release comes last at a poll of its own, so that no key the
  // host sends with the stop (the Alt release of an Alt+F4) is what the program reads instead.
  if (stop_keys_due_ == 0 || last_stop_key_frame_ == frames_)
    return;
  Key(*base::FindKey("Esc"),
      stop_keys_due_ == 2 ? base::KeyAction::Press : base::KeyAction::Release);
  --stop_keys_due_;
  last_stop_key_frame_ = frames_;
}

void Machine::DrewWhileWaiting() {
  outputs_.PictureShown(devices_.video.screen(), devices_.dac.palette());
}

std::string Machine::SnapshotAsked() {
  return outputs_.Snapshot(frames_, devices_.video.screen(), devices_.dac.palette());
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
  while (next_entry_ < script_.size() && script_[next_entry_].frame <= frames_) {
    DeliverEntry(script_[next_entry_++]);
  }
}

void Machine::PumpHost() {
  backend::ClearHostWake();  // before the back end and the stop check look at the signals' flags
  backend_->Pump();
  if (TakeStopSignal())
    StopAsked();
}

void Machine::ServicePoint() {
  PumpHost();
  DeliverDueEntries();
  if (devices_.bios.Held())
    Hold();
}

void Machine::Hold() {
  const base::Clock::time_point held_since = base::Now();
  WaitFor([this] { return !devices_.bios.Held(); },
          "is held by Pause but FLOW_KEYS has no more; follow \"Pause\" in the key script with a "
          "key press such as \"Enter\"");
  pacer_.Hold(base::Now() - held_since);
}

void Machine::WaitFor(const std::function<bool()>& done, const char* waiting) {
  while (!done()) {
    if (next_entry_ < script_.size()) {
      DeliverEntry(script_[next_entry_++]);
    } else if (backend_is_->live_keys) {
      // The Screen as it stands, as a monitor shows video memory; drawn when a picture is due.
      if (backend_->ShowIfDue(CurrentScreen()))
        DrewWhileWaiting();
      backend_->WaitUntil(CurrentScreen(), std::nullopt);
      PumpHost();
      DeliverStopKey();
    } else {
      Fatal(base::ExitScriptOutOfKeys, waiting);
    }
  }
}

void Machine::KeyboardPoll() {
  // Before the frame counts, so that the program has read what the last poll delivered.
  if (loop_) {
    if (const char* rule = StartAgainRule())
      throw StartAgain{rule};
  }
  ++frames_;
  if (!AwaitPoll())
    ServicePoint();
  DeliverStopKey();
  EndIfNoKeysLeft();
  const bool shown = backend_->ShowIfDue(CurrentScreen());
  try {
    outputs_.Poll(frames_, shown, devices_.video.screen(), devices_.dac.palette());
  } catch (const std::runtime_error& error) {
    Fatal(base::ExitOutputFailed, error.what());
  }
  if (loop_)
    settled_.Poll(devices_.video.screen(), devices_.dac.palette());
  key_since_poll_ = false;
}

void Machine::EndIfNoKeysLeft() {
  // With no script at all the board is driven by code (a test, a benchmark), not by a run.
  if (script_.empty() || backend_is_->live_keys || next_entry_ < script_.size() ||
      stop_keys_due_ != 0) {
    keys_spent_at_.reset();
    return;
  }
  // The poll at which the last keys came gave the program its chance to read them.
  if (keys_spent_at_) {
    Fatal(base::ExitScriptOutOfKeys,
          "the key script ended at frame " + std::to_string(*keys_spent_at_) +
              " and the program had not ended; end the key script with a key "
              "that ends the program, such as \"Esc\"");
  }
  keys_spent_at_ = frames_;
}

bool Machine::AwaitPoll() {
  // A stop request during the wait ends the pacing, and with it the wait.
  bool serviced = false;
  std::optional<base::Clock::time_point> due;
  while ((due = pacer_.DueTime(frames_)) && base::Now() < *due) {
    backend_->WaitUntil(CurrentScreen(), *due);
    ServicePoint();
    serviced = true;
  }
  return serviced;
}

uint16_t Machine::WaitForKeystroke() {
  ServicePoint();
  DeliverStopKey();
  WaitFor([this] { return !devices_.bios.Empty(); },
          "waits for a key (BIOS keyboard service) but FLOW_KEYS has no more; end the key "
          "script with a key press such as \"Enter\"");
  return devices_.bios.RemoveOldest();
}

void Machine::TextModeSet() {
  try {
    outputs_.TextModeSet(devices_.video.screen(), devices_.dac.palette());
  } catch (const std::runtime_error& error) {
    Fatal(base::ExitOutputFailed, error.what());
  }
}

backend::ScreenState Machine::CurrentScreen() const {
  return {devices_.video.screen(),
          devices_.dac.palette(),
          devices_.dac.generation(),
          devices_.video.mode(),
          frames_,
          devices_.bios.Held()};
}

// The one place the process ends, but for a second stop signal's end at once.
void Machine::Finish(int code) {
  if (finishing_) {
    // Ending failed on the way (the display went away as the window closed): what a second stop
    // signal would keep is kept, and the host given back as from a crash.
    outputs::RunOutputs::CloseAtSignal();
    backend::RunEmergencyRestore();
    std::fflush(stderr);
    std::_Exit(code);
  }
  finishing_ = true;
  backend_->Close();  // so that what the outputs say is seen on the terminal given back
  const int exit_code =
      outputs_.Finish(devices_.video.screen(), {.program = program_name_,
                                                .exit_code = code,
                                                .frames = frames_,
                                                .pictures_shown = backend_->PicturesDrawn(),
                                                .video_mode = devices_.video.mode(),
                                                .port60 = devices_.keyboard.port60(),
                                                .keyboard_buffer = devices_.bios.Keystrokes(),
                                                .palette = devices_.dac.palette(),
                                                .restarts = restarts_});
  std::fflush(stdout);
  std::exit(exit_code);
}

void Machine::Exit(int code) {
  Finish(code);
}

void Machine::Fatal(int code, const std::string& line) {
  outputs_.MakeWayForALine();
  std::fprintf(stderr, "%s: %s\n", program_name_.c_str(), line.c_str());
  Finish(code);
}

}  // namespace host::machine
