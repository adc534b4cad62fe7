/*
 * Builds the program's tables for the tests and works out expected results from the terrain by
 * plain arithmetic. ExpectedFrame asks ExpectedSlopeCode about each interior cell, while ListCells
 * reads the program's own lists for comparison.
 */
#include "tests/flow32/started_program.h"

#include <algorithm>
#include <bit>

#include "flow32/cell_lists.h"
#include "flow32/division_tables.h"
#include "flow32/grid.h"
#include "flow32/state.h"
#include "flow32/terrain.h"

using namespace flow32;

namespace flow32test {

void BuildStartedProgram() {
  // A local static is initialised once, so later calls leave the tables as they are.
  static const bool built = [] {
    BuildTerrain();
    BuildCellLists();
    BuildDivisionTables(4);
    return true;
  }();
  (void)built;
}

bool IsBorder(int cell) {
  const int x = cell % GridWidth;
  const int y = cell / GridWidth;
  return x == 0 || y == 0 || x == GridWidth - 1 || y == GridHeight - 1;
}

// The cell must be interior, or the neighbour indices would leave its row or the grid.
uint8_t ExpectedSlopeCode(int cell) {
  const int x = cell % GridWidth;
  const int y = cell / GridWidth;
  // North-west to south-east, row by row, as bits 7 down to 0.
  uint8_t code = 0;
  int bit = 7;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (dx == 0 && dy == 0) {
        continue;
      }
      // A neighbour of equal height counts too.
      if (state.Terrain[GridWidth * (y + dy) + (x + dx)] <= state.Terrain[cell]) {
        code = static_cast<uint8_t>(code | (1 << bit));
      }
      --bit;
    }
  }
  return code;
}

std::vector<uint16_t> ListCells(uint8_t code) {
  std::vector<uint16_t> cells;
  // The size limit ends the walk if a broken list loops back on itself.
  for (uint16_t i = state.CellLists.heads[code]; i != EndOfList && cells.size() <= CellCount;
       i = state.CellLists.next[i]) {
    cells.push_back(i);
  }
  return cells;
}

void ExpectedFrame(const uint8_t* source, uint8_t* destination) {
  for (int cell = 0; cell < CellCount; ++cell) {
    if (IsBorder(cell)) {
      continue;
    }
    const uint8_t code = ExpectedSlopeCode(cell);
    int sum = source[cell];
    for (int bit = 0; bit < 8; ++bit) {
      if (code & (0x80 >> bit)) {
        sum += source[cell + NeighbourOffsets[bit]];
      }
    }
    // The clamp matters with few neighbours: a lone 255 gives (255 + 4) / 1 = 259, stored as 255.
    destination[cell] = static_cast<uint8_t>(std::min(255, (sum + 4) / (std::popcount(code) + 1)));
  }
}

}  // namespace flow32test
