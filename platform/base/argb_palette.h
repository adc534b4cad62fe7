// The DAC palette as the 32-bit ARGB pixels of a host display.
#pragma once

#include <array>
#include <cstdint>

#include "platform/base/palette.h"

namespace base {

using ArgbPalette = std::array<uint32_t, DacEntries>;

constexpr uint32_t ArgbColour(const DacEntry& entry) {
  const Rgb8 colour = DacColour(entry);
  return 0xFF000000u | uint32_t{colour.red} << 16 | uint32_t{colour.green} << 8 | colour.blue;
}

constexpr ArgbPalette ArgbColours(const DacPalette& palette) {
  ArgbPalette colours{};
  for (int i = 0; i < DacEntries; ++i)
    colours[i] = ArgbColour(palette[i]);
  return colours;
}

}  // namespace base
