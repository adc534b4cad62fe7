/*
 * Turns poll numbers into due times by counting from one stored start; pausing or resuming shifts
 * that start, which moves the polls after it.
 */
#include "platform/machine/pacer.h"

#include <chrono>

namespace host::machine {

std::optional<base::Clock::time_point> Pacer::DueTime(uint64_t frame) {
  if (!frames_per_second_)
    return std::nullopt;
  if (frame <= 1) {
    start_ = base::Now();
    return std::nullopt;
  }
  // Each poll's time is counted from the first, so rounding never accumulates.
  const std::chrono::duration<double> since_start((frame - 1) / *frames_per_second_);
  return start_ + std::chrono::duration_cast<base::Clock::duration>(since_start);
}

void Pacer::ResumeAfter(uint64_t frame) {
  if (!frames_per_second_)
    return;
  const std::chrono::duration<double> since_start((frame - 1) / *frames_per_second_);
  // At 70 fps, resuming after frame 71 puts the start one second ago, so poll 72 is due 1/70 s
  // from now.
  start_ = base::Now() - std::chrono::duration_cast<base::Clock::duration>(since_start);
}

}  // namespace host::machine
