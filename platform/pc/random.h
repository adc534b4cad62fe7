// flow16's random generator: a 32-bit linear congruential sequence, never seeded from the clock.
#pragma once

#include <cstdint>

namespace pc {

class RandomGenerator {
 public:
  // Advances the state, then scales it to 0..range-1 (0 for range 0).
  uint16_t Next(uint16_t range) {
    state_ = state_ * Multiplier + 1;
    return static_cast<uint16_t>((static_cast<uint64_t>(state_) * range) >> 32);
  }
  bool operator==(const RandomGenerator&) const = default;

 private:
  static constexpr uint32_t Multiplier = 0x08088405;
  uint32_t state_ = 0;
};

}  // namespace pc
