// FLOW_SPEED: spaces the keyboard polls on the clock in use without drift.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/base/clock.h"

namespace host::machine {

class Pacer {
 public:
  explicit Pacer(std::optional<double> frames_per_second = std::nullopt)
      : frames_per_second_(frames_per_second) {}

  // When poll `frame` is due: poll 1 sets the start and is due at once, poll N comes
  // (N - 1) / fps later; none when polls are not paced.
  std::optional<base::Clock::time_point> DueTime(uint64_t frame);
  // No poll waits any more: a program asked to stop reaches its exit at once.
  void Stop() { frames_per_second_.reset(); }
  // The machine was held (Pause) this long: the polls after it come that much later.
  void Hold(base::Clock::duration held) { start_ += held; }
  // Study mode left the program at poll `frame`: the polls after it are paced from now.
  void ResumeAfter(uint64_t frame);

 private:
  std::optional<double> frames_per_second_;
  base::Clock::time_point start_;
};

}  // namespace host::machine
