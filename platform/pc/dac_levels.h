// The DAC's 6-bit levels as the 8-bit levels a host display and image files use.
#pragma once

#include <cstdint>

namespace pc {

inline constexpr uint8_t Dac6Max = 63;

// The nearest 8-bit level: (v x 255 + 31) div 63, so 0 stays 0 and 63 becomes 255.
constexpr uint8_t Dac6To8(uint8_t level6) {
  return static_cast<uint8_t>((level6 * 255 + Dac6Max / 2) / Dac6Max);
}

}  // namespace pc
