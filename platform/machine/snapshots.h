// Study mode's memory of a run: the whole run as it stood at the end of a keyboard poll, kept
// every so many frames, so that any frame is reached again exactly by running on from the
// nearest one before it, unseen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "platform/machine/settled_picture.h"
#include "platform/outputs/run_outputs.h"
#include "platform/pc/devices.h"

namespace host::machine {

// All that decides what a run does after a poll, as plain data.
struct Snapshot {
  uint64_t frame = 0;
  std::vector<std::byte> program;  // the bytes of the program's state struct
  pc::Devices devices = {};
  SettledPicture::Counts settled = {};
  std::vector<outputs::Restart> restarts = {};

  std::size_t bytes() const;
  // The same run from here on, whatever the frames' numbers: what they show and all that follows.
  bool SameRunAs(const Snapshot& other) const {
    return program == other.program && devices == other.devices && settled == other.settled &&
           restarts == other.restarts;
  }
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
  // Whether the poll of `frame` is one to keep; of the spread ones only, or of either kind.
  bool Wanted(uint64_t frame, bool spread_only) const;
  // Keeps the run as it stands at a poll. When the run went on to it from the last one kept or
  // gone on from, with no key between, and it is the same, the run repeats from there on.
  void Keep(std::unique_ptr<const Snapshot> snapshot);
  // The run goes on from the snapshot of `frame` (restored), or a key reached the program, after
  // which the run is not the one kept.
  void WentOnFrom(uint64_t frame) { last_ = frame; }
  void KeyReached() { last_.reset(); }
  // The frame that `frame` repeats, which shows the same and from which the run goes on the same;
  // `frame` itself before the run is known to repeat.
  uint64_t Repeated(uint64_t frame) const;
  // The latest kept at or before `frame`; none when there is none.
  const Snapshot* AtOrBefore(uint64_t frame) const;
  // The run goes on from `frame` otherwise than it went: those kept after it are dropped.
  void ForgetAfter(uint64_t frame);
  // Held by all kept.
  std::size_t bytes() const;
  uint64_t coarse_spacing() const { return coarse_spacing_; }

 private:
  bool WantedCoarse(uint64_t frame) const;
  const Snapshot* At(uint64_t frame) const;

  std::vector<std::unique_ptr<const Snapshot>> coarse_;  // by frame, frame 1 first
  std::deque<std::unique_ptr<const Snapshot>> fine_;     // oldest kept first
  uint64_t coarse_spacing_ = FirstCoarseSpacing;
  std::optional<uint64_t> last_;  // the frame of the one kept or gone on from last
  // From frame `from`, every `period` frames the run's whole state comes again.
  struct Repeat {
    uint64_t from, period;
  };
  std::optional<Repeat> repeat_;
};

}  // namespace host::machine
