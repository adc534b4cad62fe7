/*
 * Explains one pixel of a finished frame: it finds the pixel's cell and the list that cell is on,
 * then works out again from CellGrid and the division tables the value the last FrameStep gave it.
 * It only reads the state.
 */
#include "flow16/inspection.h"

#include <algorithm>

#include "flow16/grid.h"
#include "flow16/state.h"

namespace flow16 {

namespace {

// The code whose list holds `cell`; an interior cell is on exactly one. The links are the words
// of the raw terrain.
uint8_t ListHolding(int cell) {
  for (int code = 0; code < SlopeCodeCount; ++code) {
    for (uint16_t i = state.CellListHeads[code]; i != ListEnd;
         i = static_cast<uint16_t>(state.RawTerrain[i])) {
      if (i == cell)
        return static_cast<uint8_t>(code);
    }
  }
  return 0;
}

template <std::size_t N>
bool Holds(const std::array<uint16_t, N>& cells, int cell) {
  return std::find(cells.begin(), cells.end(), cell) != cells.end();
}

}  // namespace

std::optional<pc::CellInspection> InspectPixel(int x, int y) {
  if (y % 2 != 0)
    return std::nullopt;
  const int column = x / 2;
  const int row = y / 2;
  pc::CellInspection cell{.column = column, .row = row, .index = row * GridColumns + column};
  cell.interior = column > 0 && row > 0 && column < GridColumns - 1 && row < GridRows - 1;
  cell.spark = Holds(state.SparkCells, cell.index);
  cell.flicker = Holds(state.FlickerCells, cell.index);
  // Border cells stop here: they are on no list, and cell 0, for one, has no neighbour at 0 - 161.
  if (!cell.interior)
    return cell;
  cell.code = ListHolding(cell.index);
  const int divisor = state.CodeDivisors[cell.code];
  cell.n = divisor - 1;
  cell.own = state.CellGrid[cell.index];
  for (int bit = 0; bit < 8; ++bit) {
    cell.neighbours[bit] = state.CellGrid[cell.index + NeighbourOffsets[bit]];
    // Entry 0 of NeighbourOffsets belongs to bit 7, so the mask starts at 0x80; neighbours with a
    // clear bit are recorded but not summed.
    if (cell.code & (0x80 >> bit))
      cell.sum += cell.neighbours[bit];
  }
  cell.bias = state.bias;
  cell.value = state.DivisionTables[divisor - 1][cell.own + cell.sum] & 0xFF;
  return cell;
}

}  // namespace flow16
