// Study mode's overlays as pictures: each cell of an overlay's map in its colour, on the Screen's
// 320x200 pixels, and that picture scaled, pixel for pixel, into a surface.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/backend/study.h"
#include "platform/base/argb_palette.h"
#include "platform/picture/pixel_rect.h"

namespace host::picture {

// The neighbour count's colours, n = 0 to 8 (dark to light, so that more neighbours read as more),
// and a border cell's, which has none.
inline constexpr std::array<uint32_t, 9> NeighbourCountColours = {
    0xFF440154, 0xFF472D7B, 0xFF3B528B, 0xFF2C728E, 0xFF21918C,
    0xFF28AE80, 0xFF5DC863, 0xFFADDC30, 0xFFFDE725};
inline constexpr uint32_t BorderColour = 0xFF303030;
// A changed cell; a spark's stamp, a flicker's and the start of a spark's track. The Screen under
// them is shown at a quarter of its light.
inline constexpr uint32_t ChangedColour = 0xFF00E0FF;
inline constexpr uint32_t SparkColour = 0xFFFFFFFF;
inline constexpr uint32_t FlickerColour = 0xFFFF40FF;
inline constexpr uint32_t TrackColour = 0xFF40C0FF;

// The Screen's pixels (base::ScreenWidth x base::ScreenHeight, ARGB) of `map`, over `screen`
// through `colours` where the overlay marks some cells only.
std::vector<uint32_t> OverlayPixels(const backend::OverlayMap& map, const uint8_t* screen,
                                    const base::ArgbPalette& colours);

// Draws `image` (base::ScreenWidth x base::ScreenHeight, ARGB) into `rect` of `pixels`, rows
// `pitch` bytes apart, each picture pixel the Screen pixel under its centre; only the columns from
// `from_x` on (surface columns).
void DrawScreenImage(const std::vector<uint32_t>& image, PixelRect rect, int from_x,
                     uint8_t* pixels, int pitch);

}  // namespace host::picture
