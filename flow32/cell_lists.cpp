/*
 * Groups the interior cells by which of their neighbours are no higher. The Terrain must be
 * finished first, as the codes are taken from it once.
 */
#include "flow32/cell_lists.h"

#include <algorithm>

#include "flow32/terrain.h"

CellListArrays CellLists;

namespace {

uint8_t SlopeCodeOf(int cell) {
  uint8_t code = 0;
  for (const int32_t offset : NeighbourOffsets) {
    // Ties set the bit, so a cell on level ground gets code 255.
    code = static_cast<uint8_t>((code << 1) | (Terrain[cell] >= Terrain[cell + offset] ? 1 : 0));
  }
  return code;
}

}  // namespace

void BuildCellLists() {
  std::fill(std::begin(CellLists.heads), std::end(CellLists.heads), EndOfList);
  for (int y = 1; y < GridHeight - 1; ++y) {
    for (int x = 1; x < GridWidth - 1; ++x) {
      const int cell = GridWidth * y + x;
      const uint8_t code = SlopeCodeOf(cell);
      CellLists.next[cell] = CellLists.heads[code];
      CellLists.heads[code] = static_cast<uint16_t>(cell);
    }
  }
}
