#include "platform/outputs/frame_timeline.h"

#include <algorithm>
#include <cmath>

namespace host::outputs {

std::optional<int64_t> FrameTimeline::Start(Seconds shown_at) {
  const int64_t start = Ticks(shown_at);
  if (!pending_start_) {
    pending_start_ = start;
    return std::nullopt;
  }
  if (start <= *pending_start_)
    return std::nullopt;
  const int64_t length = start - *pending_start_;
  pending_start_ = start;
  any_ended_ = true;
  return length;
}

int64_t FrameTimeline::LastLength(Seconds end) const {
  const int64_t length = Ticks(end) - pending_start_.value_or(0);
  return any_ended_ ? std::max<int64_t>(length, 0) : std::max<int64_t>(length, 1);
}

// From the time since the start, so the rounding of one length never adds up.
int64_t FrameTimeline::Ticks(Seconds since_start) const {
  const double ticks = since_start.count() * ticks_per_second_;
  if (rule_ == TickOf::Nearest)
    return std::llround(ticks);
  // A time made by a division lands a hair to either side of the tick it falls on.
  constexpr double OnTheTick = 1e-6;
  return static_cast<int64_t>(std::ceil(ticks - OnTheTick));
}

}  // namespace host::outputs
