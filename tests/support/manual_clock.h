// A clock the test moves by hand: while it lives, the pacing and every wait read it.
#pragma once

#include <algorithm>

#include "platform/base/clock.h"

namespace flowtest {

class ManualClock final : public base::Clock {
 public:
  ManualClock() { base::testing::UseClock(this); }
  ~ManualClock() { base::testing::UseClock(nullptr); }
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  time_point Now() const override { return now_; }
  void Advance(duration by) { now_ += by; }
  // Time never runs back: a moment already passed leaves the clock where it is.
  void AdvanceTo(time_point when) { now_ = std::max(now_, when); }

 private:
  time_point now_ = time_point() + std::chrono::hours(1);
};

}  // namespace flowtest
