// The black, red, yellow, white ramp and its loading into the DAC.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace flow32 {

struct Dac6Colour {
  uint8_t red, green, blue;  // 0..63 each
};

inline constexpr int Dac6Max = 63;

// Entries 2m and 2m + 1 are alike: red rises first, then green 32 entries later, blue 48 after.
constexpr std::array<Dac6Colour, 256> BuildPalette() {
  std::array<Dac6Colour, 256> palette{};
  for (int i = 0; i < 256; ++i) {
    const int h = i / 2;
    palette[i] = {static_cast<uint8_t>(std::min(h, Dac6Max)),
                  static_cast<uint8_t>(std::clamp(h - 32, 0, Dac6Max)),
                  static_cast<uint8_t>(std::clamp(h - 48, 0, Dac6Max))};
  }
  return palette;
}

inline constexpr std::array<Dac6Colour, 256> Palette = BuildPalette();

// Writes all 256 entries to the DAC, starting at entry 0.
void LoadPalette();

}  // namespace flow32
