// The tables that give the picture its look, made once for each size of the picture: which
// Screen columns each window column mixes, and for the CRT look which Screen rows each window row
// shows and how bright their beam is there. The window and the page draw from these same tables.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/backend/view_options.h"

namespace host::picture {

// The picture's height from which the CRT look has room for its 400 scanlines.
constexpr int CrtMinHeight = 400;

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
// from those of `next`; for each 8-bit level of a channel, in linear light (0 to LinearMax).
struct ScanlineRow {
  uint16_t source, next;
  std::array<uint16_t, 256> light, next_light;  // next_light all 0 where next is source
};

// For a picture `height` (at least CrtMinHeight) pixels high, one entry per window row.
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

}  // namespace host::picture
