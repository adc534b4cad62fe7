// The CRT look's tables for the page's shader (look.js), made by the same code as the window's,
// so that the page draws the same picture.
#pragma once

#include <cstdint>
#include <vector>

namespace host::web {

// Entries of a row of CrtTables::rows: its Screen row, the next one it reaches into, and the
// light of each level in either.
constexpr int CrtRowEntries = 2 + 2 * 256;

struct CrtTables {
  int width = 0, height = 0;
  // False under CrtMinHeight, where the look is sharp: its columns mixed in linear light, with
  // no glow.
  bool scanlines = false;
  std::vector<uint16_t>
      columns;                 // for each column: its left pc::Screen column, the right one's share
  std::vector<uint16_t> rows;  // CrtRowEntries for each row
  std::vector<uint8_t>
      encoded;  // 8-bit levels of linear light, to twice picture::LinearMax, held at 255
};

CrtTables MakeCrtTables(int width, int height);

}  // namespace host::web
