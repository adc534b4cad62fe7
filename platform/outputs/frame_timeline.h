// When each frame of a recording starts and how long it lasts, in a format's whole ticks (1/50 s
// for a GIF, one frame of a video, a millisecond of a WebP). A frame is pending until the next one
// starts, as only then is its length known; one that would last no tick at all gives way to the
// next, which then starts when it would have.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/outputs/recorder.h"

namespace host::outputs {

// Which tick a frame starts at.
enum class TickOf {
  // The nearest: for ticks as frequent as the frames, so that a frame a little early or late
  // keeps a tick of its own.
  Nearest,
  // The first at or after it: for ticks fewer than the frames, so that each tick holds the
  // frame shown at that moment.
  Next,
};

class FrameTimeline {
 public:
  FrameTimeline(double ticks_per_second, TickOf rule)
      : ticks_per_second_(ticks_per_second), rule_(rule) {}

  bool has_pending() const { return pending_start_.has_value(); }
  // A new frame, shown from `shown_at`, becomes the pending one. Returns the ticks the frame
  // pending until now lasted, which the caller writes first; none when there was none or it gave
  // way.
  std::optional<int64_t> Start(Seconds shown_at);
  // The ticks the pending frame lasts when the recording ends at `end`: none or more, and at
  // least one when no frame has lasted any yet, so that a recording is never empty.
  int64_t LastLength(Seconds end) const;

 private:
  int64_t Ticks(Seconds since_start) const;

  double ticks_per_second_;
  TickOf rule_;
  std::optional<int64_t> pending_start_;
  bool any_ended_ = false;
};

}  // namespace host::outputs
