#include "platform/machine/pacer.h"

#include <thread>

namespace pc {

void Pacer::AwaitPoll(uint64_t frame) {
  if (!frames_per_second_)
    return;
  if (frame <= 1) {
    start_ = std::chrono::steady_clock::now();
    return;
  }
  // Each poll's time is counted from the first, so rounding never accumulates.
  const std::chrono::duration<double> since_start((frame - 1) / *frames_per_second_);
  std::this_thread::sleep_until(
      start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(since_start));
}

}  // namespace pc
