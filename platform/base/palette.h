// The 256 colours of the DAC as data, and its 6-bit levels as the 8-bit levels that a host
// display and image files use.
#pragma once

#include <array>
#include <cstdint>

namespace base {

struct DacEntry {
  uint8_t red = 0, green = 0, blue = 0;  // 6-bit levels
  bool operator==(const DacEntry&) const = default;
};

inline constexpr int DacEntries = 256;
using DacPalette = std::array<DacEntry, DacEntries>;

inline constexpr uint8_t Dac6Max = 63;

// The nearest 8-bit level: (v x 255 + 31) div 63, so 0 stays 0 and 63 becomes 255.
constexpr uint8_t Dac6To8(uint8_t level6) {
  return static_cast<uint8_t>((level6 * 255 + Dac6Max / 2) / Dac6Max);
}

// A DAC entry as a host display or an image file takes it: three 8-bit levels.
struct Rgb8 {
  uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Rgb8&) const = default;
};

constexpr Rgb8 DacColour(const DacEntry& entry) {
  return {Dac6To8(entry.red), Dac6To8(entry.green), Dac6To8(entry.blue)};
}

using Rgb8Palette = std::array<Rgb8, DacEntries>;

constexpr Rgb8Palette DacColours(const DacPalette& palette) {
  Rgb8Palette colours{};
  for (int i = 0; i < DacEntries; ++i)
    colours[i] = DacColour(palette[i]);
  return colours;
}

}  // namespace base
