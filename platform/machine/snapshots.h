// Study mode's memory of a run: the whole run as it stood at the end of a keyboard poll, kept
// every so many frames, so that any frame is reached again exactly by running on from the
// nearest one before it, unseen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/machine/settled_picture.h"
#include "platform/outputs/run_outputs.h"
#include "platform/pc/devices.h"

namespace host::machine {

// All that decides what a run does after a poll, as plain data.
struct Snapshot {
  uint64_t frame = 0;
  std::vector<std::byte> program;  // the bytes of the program's state struct
  pc::Devices devices;
  SettledPicture::Counts settled;
  std::vector<outputs::Restart> restarts;

  std::size_t bytes() const;
};

// Coarse snapshots spread over the whole run, CoarseCount at most: at frame 1 and every
// `spacing` frames, a spacing that starts at FirstCoarseSpacing and doubles (every other one
// dropped) when they are full. Fine ones every FineSpacing frames, the latest FineCount kept:
// those just behind the frame studied, so that a step back runs a few frames only.
inline constexpr std::size_t CoarseCount = 48;
inline constexpr uint64_t FirstCoarseSpacing = 64;
inline constexpr std::size_t FineCount = 24;
inline constexpr uint64_t FineSpacing = 8;

class Snapshots {
 public:
  // Whether the poll of `frame` is one to keep.
  bool Wanted(uint64_t frame) const;
  void Keep(std::unique_ptr<const Snapshot> snapshot);
  // The latest kept at or before `frame`; none when there is none.
  const Snapshot* AtOrBefore(uint64_t frame) const;
  // The run goes on from `frame` otherwise than it went: those kept after it are dropped.
  void ForgetAfter(uint64_t frame);
  // Held by all kept.
  std::size_t bytes() const;
  uint64_t coarse_spacing() const { return coarse_spacing_; }

 private:
  bool WantedCoarse(uint64_t frame) const;

  std::vector<std::unique_ptr<const Snapshot>> coarse_;  // by frame, frame 1 first
  std::deque<std::unique_ptr<const Snapshot>> fine_;     // oldest kept first
  uint64_t coarse_spacing_ = FirstCoarseSpacing;
};

}  // namespace host::machine
