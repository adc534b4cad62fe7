// The machine in study mode: snapshots of the run kept at its polls, the frame asked for reached
// from the nearest one and held, and the inspector's look at a pixel of it.
#include <cstring>

#include "platform/machine/machine.h"

namespace host::machine {

bool Machine::Unseen() const {
  return run_.study.active() && run_.frames < run_.study.target();
}

void Machine::KeepSnapshot() {
  if (!run_.keeps_snapshots || !run_.snapshots.Wanted(run_.frames))
    return;
  const auto* const state = static_cast<const std::byte*>(program_->state.data);
  run_.snapshots.Keep(std::make_unique<const Snapshot>(
      Snapshot{.frame = run_.frames,
               .program = std::vector<std::byte>(state, state + program_->state.bytes),
               .devices = devices_,
               .settled = run_.settled.counts(),
               .restarts = run_.restarts}));
}

void Machine::Restore(const Snapshot& snapshot) {
  std::memcpy(program_->state.data, snapshot.program.data(), snapshot.program.size());
  devices_ = snapshot.devices;
  run_.frames = snapshot.frame;
  run_.restarts = snapshot.restarts;
  run_.settled.Resume(snapshot.settled, devices_.video.screen(), devices_.dac.palette());
}

void Machine::Studied() {
  Study& study = run_.study;
  for (;;) {
    if (run_.stop_keys_due != 0)
      study.Leave();  // the program is to be asked to end, through its own exit
    if (!study.active()) {
      LeaveStudy();
      return;
    }
    const uint64_t target = study.target();
    if (target != run_.frames) {
      // Frame 1 is always kept, so a frame behind always has a snapshot before it.
      const Snapshot* from = run_.snapshots.AtOrBefore(target);
      if (from != nullptr && (target < run_.frames || from->frame > run_.frames))
        Restore(*from);
      if (run_.frames < target)
        return;  // the program runs on to it, unseen
    }
    study.Holding();
    run_.backend->Show(CurrentScreen());
    run_.backend->WaitUntil(CurrentScreen(), study.NextStepDue());
    PumpHost();
    study.StepIfDue(base::Now());
  }
}

void Machine::LeaveStudy() {
  // The program may now be given keys, and what follows differ from what was kept.
  run_.snapshots.ForgetAfter(run_.frames);
  run_.pacer.ResumeAfter(run_.frames);
  KeysLost();
}

std::optional<backend::PixelInspection> Machine::InspectPixel(int x, int y) {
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
