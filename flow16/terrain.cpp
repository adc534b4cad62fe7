/*
 * Builds the terrain the frames flow over and sorts its interior cells into one list per slope
 * code. The order of the steps matters: raw heights are smoothed into CellGrid and copied to
 * Heights before frames replace them, and BuildCodeTables empties the list heads before
 * BuildSlopeCodes pushes onto them.
 */
#include "flow16/terrain.h"

#include <bit>

#include "flow16/grid.h"
#include "flow16/state.h"
#include "platform/pc/runtime.h"

namespace flow16 {

namespace {

constexpr long double CentreRow = 50.0L;
constexpr long double CentreColumn = 80.0L;

}  // namespace

void BuildTerrain() {
  BuildRowOffsets();
  BuildRawTerrain();
  SmoothTerrain();
  state.Heights = state.CellGrid;  // the frames take CellGrid over
  BuildCodeTables();
  BuildSlopeCodes();
}

// An entry covers 32 cells, so five make a row of 160. Cell 320 (row 2) uses entry 10, which is
// 640, and lands at 2 * 320 + 640 = 1280, two cell rows down.
void BuildRowOffsets() {
  for (int16_t k = 0; k < RowOffsetCount; ++k) {
    state.RowOffsets[k] = static_cast<uint16_t>((k / 5) * 320);
  }
}

void BuildRawTerrain() {
  for (int16_t row = 0; row < GridRows; ++row) {
    for (int16_t col = 0; col < GridColumns; ++col) {
      const long double dy = row - CentreRow;
      const long double dx = col - CentreColumn;
      const long double dist = pc::runtime::Sqrt(dy * dy + dx * dx);
      const int16_t base = static_cast<int16_t>(2 * pc::runtime::Round(dist) + 1);
      int16_t h = static_cast<int16_t>(base + pc::runtime::Random(3) - 1);
      // The second draw's range shrinks with height: 20 for a height of 5, but 0 above 100.
      h = static_cast<int16_t>(h + pc::runtime::Random(static_cast<uint16_t>(100 / h)));
      state.RawTerrain[row * GridColumns + col] = h;
    }
  }
}

void SmoothTerrain() {
  for (int16_t row = 0; row < GridRows; ++row) {
    for (int16_t col = 0; col < GridColumns; ++col) {
      int16_t sum = 0;
      int16_t count = 0;
      for (int16_t r = row - 1; r <= row + 1; ++r) {
        for (int16_t c = col - 1; c <= col + 1; ++c) {
          if (r >= 0 && r < GridRows && c >= 0 && c < GridColumns) {
            sum = static_cast<int16_t>(sum + state.RawTerrain[r * GridColumns + c]);
            ++count;
          }
        }
      }
      // The count is 9 inside, 6 on an edge and 4 in a corner, so the border is not darkened by
      // missing neighbours.
      state.CellGrid[row * GridColumns + col] = static_cast<uint8_t>(sum / count);
    }
  }
}

void BuildCodeTables() {
  for (int16_t code = 0; code < SlopeCodeCount; ++code) {
    state.CellListHeads[code] = ListEnd;
    state.CodeDivisors[code] = static_cast<uint8_t>(1 + std::popcount(static_cast<uint8_t>(code)));
  }
}

void BuildSlopeCodes() {
  for (int16_t row = 1; row < GridRows - 1; ++row) {
    for (int16_t col = 1; col < GridColumns - 1; ++col) {
      const int16_t cell = static_cast<int16_t>(row * GridColumns + col);
      uint8_t code = 0;
      for (const int16_t offset : NeighbourOffsets) {
        // Strictly lower: a neighbour of equal height leaves its bit clear.
        const bool lower = state.CellGrid[cell + offset] < state.CellGrid[cell];
        code = static_cast<uint8_t>(2 * code + (lower ? 1 : 0));
      }
      // The link replaces the raw height, which smoothing no longer needs. ListEnd is stored as -1
      // and reads as 0xFFFF again once cast back to uint16_t.
      state.RawTerrain[cell] = static_cast<int16_t>(state.CellListHeads[code]);
      state.CellListHeads[code] = static_cast<uint16_t>(cell);
    }
  }
}

}  // namespace flow16
