// The machine in study mode: snapshots of the run kept at its polls, the frame asked for reached
// from the nearest one and held, the run ahead while it is held, and the inspector's look at a
// pixel of it.
#include <algorithm>
#include <cstring>

#include "platform/machine/machine.h"

namespace host::machine {

bool Machine::Unseen() const {
  return run_.study.active() && (run_.frames < run_.study.target() || run_.exploring.active);
}

std::unique_ptr<const Snapshot> Machine::Capture() const {
  const auto* const state = static_cast<const std::byte*>(program_->state.data);
  return std::make_unique<const Snapshot>(
      Snapshot{.frame = run_.frames,
               .program = std::vector<std::byte>(state, state + program_->state.bytes),
               .devices = devices_,
               .settled = run_.settled.counts(),
               .restarts = run_.restarts});
}

void Machine::KeepSnapshot() {
  if (!run_.keeps_snapshots)
    return;
  // Running ahead keeps only the spread ones: those behind the frame held stay.
  const bool spread_only = run_.exploring.active;
  if (run_.snapshots.Wanted(run_.frames, spread_only))
    run_.snapshots.Keep(Capture());
}

void Machine::Restore(const Snapshot& snapshot) {
  std::memcpy(program_->state.data, snapshot.program.data(), snapshot.program.size());
  devices_ = snapshot.devices;
  run_.frames = snapshot.frame;
  run_.restarts = snapshot.restarts;
  run_.settled.Resume(snapshot.settled, devices_.video.screen(), devices_.dac.palette());
  run_.snapshots.WentOnFrom(snapshot.frame);
}

bool Machine::ShouldExplore() const {
  return !run_.study.status().playing && run_.exploring.reached < StudyHorizon &&
         run_.snapshots.Repeated(StudyHorizon) == StudyHorizon;
}

void Machine::StartExploring() {
  run_.exploring.held = Capture();
  run_.exploring.active = true;
  run_.exploring.turn_ends = base::Now() + ExploringTurn;
  if (run_.exploring.front && run_.exploring.front->frame > run_.frames)
    Restore(*run_.exploring.front);
}

void Machine::StopExploring() {
  run_.exploring.active = false;
  run_.exploring.front = Capture();
  Restore(*run_.exploring.held);
  run_.exploring.held.reset();
}

void Machine::Studied() {
  Study& study = run_.study;
  if (run_.exploring.active) {
    run_.exploring.reached = std::max(run_.exploring.reached, run_.frames);
    if (run_.frames % ExploringHearsEvery == 0) {
      PumpHost();
      if (base::Now() >= run_.exploring.turn_ends)
        run_.exploring.interrupted = true;  // the turn is over
    }
    if (!run_.exploring.interrupted && ShouldExplore())
      return;                   // runs on ahead
    if (run_.exploring.active)  // F12 may have gone back already
      StopExploring();
  } else if (Unseen() && run_.frames % SeekHearsEvery == 0) {
    // A long run to a frame still hears the host: a stop, F2 or Esc (left from the frame it has
    // come to), another frame asked for, F12 (a capture of the frame it has come to).
    PumpHost();
  }
  for (;;) {
    if (run_.stop_keys_due != 0)
      study.Leave();  // the program is to be asked to end, through its own exit
    if (!study.active()) {
      LeaveStudy();
      return;
    }
    const uint64_t target = study.target();
    // Where the run repeats, the frame the target repeats is run to instead, and named by it.
    const uint64_t goal = run_.snapshots.Repeated(target);
    if (run_.frames != target && run_.frames != goal) {
      // Frame 1 is always kept, so a frame behind always has a snapshot before it.
      const Snapshot* from = run_.snapshots.AtOrBefore(goal);
      if (from != nullptr && (goal < run_.frames || from->frame > run_.frames))
        Restore(*from);
      if (run_.frames < goal)
        return;  // the program runs on to it, unseen
    }
    run_.frames = target;
    study.Holding();
    run_.host.backend->ShowIfDue(CurrentScreen());
    // The run ahead starts once the frame held has been shown a moment and nothing came.
    const bool explore = ShouldExplore();
    const std::optional<base::Clock::time_point> until =
        explore ? base::Now() + ExploringAfter : study.NextStepDue();
    run_.host.backend->WaitUntil(CurrentScreen(), until);
    run_.exploring.interrupted = false;
    PumpHost();
    study.StepIfDue(base::Now());
    if (explore && !run_.exploring.interrupted && base::Now() >= *until) {
      StartExploring();
      return;
    }
  }
}

void Machine::LeaveStudy() {
  // The program may now be given keys, and what follows differ from what was kept.
  run_.snapshots.ForgetAfter(run_.frames);
  run_.exploring.reached = run_.frames;
  run_.exploring.front.reset();
  run_.pacer.ResumeAfter(run_.frames);
  KeysLost();
}

std::optional<backend::PixelInspection> Machine::InspectPixel(int x, int y) {
  // Asked while running ahead: back to the frame held, which answers at its next showing.
  if (run_.exploring.active)
    run_.exploring.interrupted = true;
  if (!run_.study.active() || Unseen() || x < 0 || y < 0 || x >= base::ScreenWidth ||
      y >= base::ScreenHeight)
    return std::nullopt;
  const uint8_t value = devices_.video.screen()[y * base::ScreenWidth + x];
  return backend::PixelInspection{
      .frame = run_.frames,
      .x = x,
      .y = y,
      .value = value,
      .colour = devices_.dac.palette()[value],
      .cell = program_->inspect != nullptr ? program_->inspect(x, y) : std::nullopt,
      .grid = program_->grid};
}

std::optional<backend::OverlayMap> Machine::InspectOverlay(pc::Overlay which) {
  if (!run_.study.active() || Unseen() || program_->overlay == nullptr)
    return std::nullopt;
  backend::OverlayMap map{.which = which,
                          .grid = program_->grid,
                          .cells = std::vector<uint8_t>(program_->grid.count())};
  if (!program_->overlay(which, map.cells.data()))
    return std::nullopt;
  return map;
}

}  // namespace host::machine
