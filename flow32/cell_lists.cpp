/*
 * Sorts the interior cells into lists by slope code, so that a frame can run one kernel per list.
 * It reads the finished Terrain, and clearing the heads first lets it be run again.
 */
#include "flow32/cell_lists.h"

#include <algorithm>

#include "flow32/state.h"

namespace flow32 {

namespace {

uint8_t SlopeCodeOf(int cell) {
  const uint8_t* const terrain = state.Terrain;
  uint8_t code = 0;
  for (const int32_t offset : NeighbourOffsets) {
    // Equal heights set the bit, so a cell on flat ground gets code 255.
    code = static_cast<uint8_t>((code << 1) | (terrain[cell] >= terrain[cell + offset] ? 1 : 0));
  }
  return code;
}

}  // namespace

void BuildCellLists() {
  CellListArrays& lists = state.CellLists;
  std::fill(std::begin(lists.heads), std::end(lists.heads), EndOfList);
  for (int y = 1; y < GridHeight - 1; ++y) {
    for (int x = 1; x < GridWidth - 1; ++x) {
      const int cell = GridWidth * y + x;
      const uint8_t code = SlopeCodeOf(cell);
      lists.next[cell] = lists.heads[code];
      lists.heads[code] = static_cast<uint16_t>(cell);
    }
  }
}

}  // namespace flow32
