#include "flow32/inspection.h"

#include <bit>

#include "flow32/cell_lists.h"
#include "flow32/grid.h"
#include "flow32/state.h"

namespace flow32 {

namespace {

// The code whose list holds `cell`; an interior cell is on exactly one.
uint8_t ListHolding(int cell) {
  for (int code = 0; code < SlopeCodeCount; ++code) {
    for (uint16_t i = state.CellLists.heads[code]; i != EndOfList; i = state.CellLists.next[i]) {
      if (i == cell)
        return static_cast<uint8_t>(code);
    }
  }
  return 0;
}

}  // namespace

std::optional<pc::CellInspection> InspectPixel(int x, int y) {
  pc::CellInspection cell{.column = x, .row = y, .index = GridWidth * y + x};
  cell.interior = x > 0 && y > 0 && x < GridWidth - 1 && y < GridHeight - 1;
  if (!cell.interior)
    return cell;
  // At a poll the roles have just been exchanged: the destination is what the frame read.
  const uint8_t* const read = state.FrameBuffers + state.destination;
  cell.code = ListHolding(cell.index);
  cell.n = std::popcount(cell.code);
  cell.own = read[cell.index];
  for (int bit = 0; bit < 8; ++bit) {
    cell.neighbours[bit] = read[cell.index + NeighbourOffsets[bit]];
    if (cell.code & (0x80 >> bit))
      cell.sum += cell.neighbours[bit];
  }
  cell.bias = state.bias;
  cell.value = state.DivisionTables[state.TableStarts[cell.n] + cell.own + cell.sum];
  return cell;
}

}  // namespace flow32
