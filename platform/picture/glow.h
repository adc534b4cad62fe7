// The glow of a tube's bright areas: their light spread into their surroundings, as the glass
// and the phosphor scatter it. Made at the Screen's size, so that its cost does not grow with the
// picture's, and added to the CRT look's light where the picture is drawn.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/base/argb_palette.h"
#include "platform/base/screen.h"

namespace host::picture {

// Each palette entry's red, green and blue in linear light, 0 to LinearMax.
using LinearPalette = std::array<std::array<uint16_t, 3>, base::DacEntries>;
LinearPalette LinearColours(const base::ArgbPalette& colours);

// Red, green and blue light (linear, 0 to LinearMax) in one value, 16 bits each from the lowest,
// so that lights are added in one addition.
using PackedLight = uint64_t;
constexpr PackedLight Packed(uint64_t red, uint64_t green, uint64_t blue) {
  return red | green << 16 | blue << 32;
}

// For each Screen pixel, row by row, the light that the glow of the Screen around it adds there.
using GlowLight = std::vector<PackedLight>;

class Glow {
 public:
  // The glow of `screen` (ScreenBytes palette entries) into `glow`, ScreenBytes long.
  void Make(const uint8_t* screen, const LinearPalette& linear, GlowLight& glow);

 private:
  std::vector<int32_t> light_, other_;  // each pixel's red, green and blue, as the boxes sum them
};

}  // namespace host::picture
