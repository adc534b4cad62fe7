// The tables that give the picture its look, made once for each size of the picture: which
// Screen columns each window column mixes, and for the CRT look which Screen rows each window row
// shows and how bright their beam is there. The window and the page draw from these same tables.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/backend/view_options.h"

namespace host::picture {

// The picture's height from which the CRT look has room for a scanline a Screen row; under it the
// look draws as sharp.
constexpr int CrtMinHeight = 200;

// The scanlines down a CRT look's picture `height` (at least CrtMinHeight) rows high: two a Screen
// row, as the monitor drew them, where each line has at least 2.4 of the picture's rows, or
// exactly 2 (its middle and its gap); else one a Screen row. Lines closer together than that
// would beat with the rows, in bands down the picture.
int CrtScanlines(int height);

// A window column: Screen column `left` mixed with the one after it, `right` of 256 parts (0:
// `left` alone), in linear light, so that each Screen column gives the same light.
struct ColumnMix {
  uint16_t left;
  uint8_t right;
};

// For a picture `width` pixels wide, one mix per window column.
std::vector<ColumnMix> ColumnMixes(backend::Look look, int width);

// For a picture `height` pixels high, the Screen row each of its rows shows in the other looks:
// the one under its centre.
std::vector<uint16_t> SourceRows(int height);

// A window row of the CRT look: the light the beam leaves in it, integrated over the row, from
// the scanlines of Screen row `source` and, where the row reaches into the next Screen row's,
// from those of `next`; for each 8-bit level of a channel, in linear light. The beam is one for
// all levels, so that a colour's three lights keep their ratios: at a line's centre they pass
// LinearMax (the flat row's white), and a colour that goes past it there is brought down whole
// (WithinPhosphor), keeping its hue.
struct ScanlineRow {
  uint16_t source, next;
  std::array<uint16_t, 256> light, next_light;  // next_light all 0 where next is source
};

// For a picture `height` (at least CrtMinHeight) pixels high, one entry per window row, of its
// CrtScanlines(height) lines.
std::vector<ScanlineRow> ScanlineRows(int height);

// 8-bit sRGB levels and 12-bit linear light, for mixing colours as light mixes.
constexpr int LinearMax = 4095;
uint16_t LinearLevel(uint8_t level);
// Indexed by linear light from 0 to LinearMax.
const std::array<uint8_t, LinearMax + 1>& EncodedLevels();
inline uint8_t EncodedLevel(uint16_t linear) {
  return EncodedLevels()[linear];
}
// The same to twice LinearMax, 255 past LinearMax: a sum of two lights needs no test.
const std::array<uint8_t, 2 * (LinearMax + 1)>& SaturatedLevels();

// The red, green and blue light of a CRT look's pixel (each under twice LinearMax), brought down
// together, where the brightest passes LinearMax, until it is LinearMax: the phosphor's limit
// lowers the colour's light, not its hue. In integer steps that the page's shader repeats.
struct Light3 {
  uint32_t red, green, blue;
};
inline Light3 WithinPhosphor(Light3 light) {
  const uint32_t most = std::max({light.red, light.green, light.blue});
  if (most <= LinearMax)
    return light;
  const uint32_t scale = (uint32_t{LinearMax} << 16) / most;
  return {light.red * scale >> 16, light.green * scale >> 16, light.blue * scale >> 16};
}

}  // namespace host::picture
