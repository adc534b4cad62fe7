/*
 * Keeps a run's snapshots in a coarse set spread over the run and a fine set of the latest, and
 * finds the nearest at or before a frame. Keep also compares each new snapshot with the one the
 * run came from; if they match, Repeated folds later frames back onto earlier ones. This relies on
 * last_ being cleared or moved whenever a key or a restore breaks the run.
 */
#include "platform/machine/snapshots.h"

#include <algorithm>

namespace host::machine {

namespace {

bool Holds(const auto& snapshots, uint64_t frame) {
  return std::any_of(snapshots.begin(), snapshots.end(),
                     [frame](const auto& snapshot) { return snapshot->frame == frame; });
}

}  // namespace

std::size_t Snapshot::bytes() const {
  return sizeof *this + program.size() + devices.dos.used_bytes();
}

bool Snapshots::WantedCoarse(uint64_t frame) const {
  return (frame == 1 || frame % coarse_spacing_ == 0) && !Holds(coarse_, frame);
}

bool Snapshots::Wanted(uint64_t frame, bool spread_only) const {
  return WantedCoarse(frame) || (!spread_only && frame % FineSpacing == 0 && !Holds(fine_, frame));
}

const Snapshot* Snapshots::At(uint64_t frame) const {
  const Snapshot* at = AtOrBefore(frame);
  return at != nullptr && at->frame == frame ? at : nullptr;
}

uint64_t Snapshots::Repeated(uint64_t frame) const {
  if (!repeat_ || frame < repeat_->from)
    return frame;
  // Repeating from 100 with period 30, frame 175 is 75 past the start, and 75 % 30 = 15 gives
  // frame 115.
  return repeat_->from + (frame - repeat_->from) % repeat_->period;
}

void Snapshots::Keep(std::unique_ptr<const Snapshot> snapshot) {
  const uint64_t frame = snapshot->frame;
  if (!repeat_ && last_ && *last_ < frame) {
    // May have been dropped since; then nothing is compared.
    const Snapshot* before = At(*last_);
    if (before != nullptr && before->SameRunAs(*snapshot))
      repeat_ = Repeat{before->frame, frame - before->frame};
  }
  last_ = frame;
  if (!WantedCoarse(frame)) {
    fine_.push_back(std::move(snapshot));
    if (fine_.size() > FineCount)
      fine_.pop_front();
    return;
  }
  // Inserted by frame, not appended, since a run taken back can fill an earlier gap.
  const auto after = std::upper_bound(
      coarse_.begin(), coarse_.end(), frame,
      [](uint64_t at, const std::unique_ptr<const Snapshot>& kept) { return at < kept->frame; });
  coarse_.insert(after, std::move(snapshot));
  if (coarse_.size() <= CoarseCount)
    return;
  // With no gaps, the 49th is frame 3072: spacing goes from 64 to 128, and frame 1 plus 24
  // multiples of 128 remain.
  coarse_spacing_ *= 2;
  std::erase_if(coarse_, [this](const std::unique_ptr<const Snapshot>& kept) {
    return kept->frame != 1 && kept->frame % coarse_spacing_ != 0;
  });
}

const Snapshot* Snapshots::AtOrBefore(uint64_t frame) const {
  const Snapshot* best = nullptr;
  const auto consider = [&](const std::unique_ptr<const Snapshot>& kept) {
    if (kept->frame <= frame && (best == nullptr || kept->frame > best->frame))
      best = kept.get();
  };
  std::for_each(coarse_.begin(), coarse_.end(), consider);
  std::for_each(fine_.begin(), fine_.end(), consider);
  return best;
}

void Snapshots::ForgetAfter(uint64_t frame) {
  const auto after = [frame](const std::unique_ptr<const Snapshot>& kept) {
    return kept->frame > frame;
  };
  std::erase_if(coarse_, after);
  std::erase_if(fine_, after);
  // A repeat found from 100 with period 30 rests on frame 130, so forgetting after 129 drops it.
  if (repeat_ && repeat_->from + repeat_->period > frame)
    repeat_.reset();
  last_.reset();
}

std::size_t Snapshots::bytes() const {
  std::size_t total = 0;
  for (const auto& kept : coarse_)
    total += kept->bytes();
  for (const auto& kept : fine_)
    total += kept->bytes();
  return total;
}

}  // namespace host::machine
