// The host's time, as the pacing of the polls and every wait on the host read it: the steady
// clock, or in a test a clock the test moves, so that what it checks never depends on how busy
// the machine is.
#pragma once

#include <chrono>

namespace base {

class Clock {
 public:
  using duration = std::chrono::steady_clock::duration;
  using time_point = std::chrono::steady_clock::time_point;

  virtual time_point Now() const = 0;

 protected:
  ~Clock() = default;
};

// The time now on the clock in use.
Clock::time_point Now();

namespace testing {

// `clock` is read instead of the steady clock until this is called again with nullptr.
void UseClock(const Clock* clock);

}  // namespace testing

}  // namespace base
