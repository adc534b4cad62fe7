/*
 * Now() reads one process-wide pointer, null for the steady clock; UseClock swaps it without
 * owning the clock.
 */
#include "platform/base/clock.h"

namespace base {

namespace {

const Clock* clock_in_use = nullptr;

}  // namespace

Clock::time_point Now() {
  return clock_in_use != nullptr ? clock_in_use->Now() : std::chrono::steady_clock::now();
}

namespace testing {

void UseClock(const Clock* clock) {
  clock_in_use = clock;
}

}  // namespace testing

}  // namespace base
