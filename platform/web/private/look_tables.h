// The tables of the sharp and crt looks for the page's shader (look.js), made by the same code as
// the window's, so that the page draws the same picture.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/backend/view_options.h"

namespace host::web {

// Entries of a row of LookTables::rows: its Screen row, the next one it reaches into, and the
// light of each level in either.
constexpr int LookRowEntries = 2 + 2 * 256;

struct LookTables {
  int width = 0, height = 0;
  backend::Look look = backend::Look::Sharp;
  // Only crt's, from picture::CrtMinHeight rows: otherwise the look is sharp, its columns mixed in
  // linear light, with no glow.
  bool scanlines = false;
  std::vector<uint16_t>
      columns;                 // for each column: its left pc::Screen column, the right one's share
  std::vector<uint16_t> rows;  // LookRowEntries for each row
  std::vector<uint8_t>
      encoded;  // 8-bit levels of linear light, to twice picture::LinearMax, held at 255
};

// For `look`, sharp or crt.
LookTables MakeLookTables(backend::Look look, int width, int height);

}  // namespace host::web
