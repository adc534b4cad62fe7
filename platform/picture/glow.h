// The glow of a tube's bright areas: their light spread into their surroundings, as the glass
// and the phosphor scatter it. Made at the Screen's size, so that its cost does not grow with the
// picture's, and added to the CRT look's light where the picture is drawn.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/base/argb_palette.h"
#include "platform/base/screen.h"

namespace pc {

// Each palette entry's red, green and blue in linear light, 0 to LinearMax.
using LinearPalette = std::array<std::array<uint16_t, 3>, DacEntries>;
LinearPalette LinearColours(const ArgbPalette& colours);

// For each Screen pixel, row by row, the red, green and blue light (linear, 0 to LinearMax)
// that the glow of the Screen around it adds there.
constexpr int GlowValues = ScreenBytes * 3;
using GlowLight = std::vector<uint16_t>;

// The glow of `screen` (ScreenBytes palette entries) into `glow`, GlowValues long.
void MakeGlow(const uint8_t* screen, const LinearPalette& linear, GlowLight& glow);

}  // namespace pc
