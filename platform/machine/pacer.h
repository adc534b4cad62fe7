// FLOW_SPEED: spaces the keyboard polls on the host's clock without drift.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace pc {

class Pacer {
 public:
  explicit Pacer(std::optional<double> frames_per_second = std::nullopt)
      : frames_per_second_(frames_per_second) {}

  // Waits until poll `frame` is due: poll 1 sets the start, poll N comes (N - 1) / fps later.
  void AwaitPoll(uint64_t frame);
  // The machine was held (Pause) this long: the polls after it come that much later.
  void Hold(std::chrono::steady_clock::duration held) { start_ += held; }

 private:
  std::optional<double> frames_per_second_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace pc
