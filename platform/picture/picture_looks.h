// The tables that give the picture its look, made once for each size of the picture: which
// Screen columns each window column mixes, and for the CRT look which Screen row each window row
// shows and how bright its beam is there.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/backend/view_options.h"

namespace pc {

// The picture's height from which the CRT look has room for its 400 scanlines.
constexpr int CrtMinHeight = 400;

// A window column: Screen column `left` mixed with the one after it, `right` of 256 parts (0:
// `left` alone), in linear light, so that each Screen column gives the same light.
struct ColumnMix {
  uint16_t left;
  uint8_t right;
};

// For a picture `width` pixels wide, one mix per window column.
std::vector<ColumnMix> ColumnMixes(Look look, int width);

// A window row of the CRT look: the Screen row it shows, and for each 8-bit level of a channel
// of that row the level the beam leaves there.
struct ScanlineRow {
  uint16_t source;
  std::array<uint8_t, 256> level;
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

}  // namespace pc
