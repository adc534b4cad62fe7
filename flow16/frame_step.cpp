#include "flow16/frame_step.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "flow16/division_tables.h"
#include "flow16/grid.h"
#include "flow16/terrain.h"
#include "platform/pc.h"

namespace flow16 {

const uint16_t* ActiveTable;
std::array<int16_t, 8> ActiveOffsets;

namespace {

template <std::size_t... term>
uint16_t NeighbourhoodSum(uint16_t cell, const std::array<int16_t, sizeof...(term)>& offsets,
                          std::index_sequence<term...>) {
  return static_cast<uint16_t>((CellGrid[cell] + ... + CellGrid[cell + offsets[term]]));
}

// The kernel for codes with n set bits: exactly n neighbour terms, no test per neighbour.
template <std::size_t n>
void Kernel(uint16_t cell) {
  const uint16_t* const table = ActiveTable;
  std::array<int16_t, n> offsets;
  std::copy_n(ActiveOffsets.begin(), n, offsets.begin());
  uint8_t* const screen = pc::Screen();
  while (cell != ListEnd) {
    const uint16_t sum = NeighbourhoodSum(cell, offsets, std::make_index_sequence<n>());
    StoreCellWord(screen, static_cast<uint16_t>(2 * cell + RowOffsets[cell >> 5]), table[sum]);
    cell = static_cast<uint16_t>(RawTerrain[cell]);
  }
}

template <std::size_t... n>
constexpr std::array<void (*)(uint16_t), sizeof...(n)> MakeKernels(std::index_sequence<n...>) {
  return {&Kernel<n>...};
}

constexpr auto Kernels = MakeKernels(std::make_index_sequence<9>());

void ReadBackCells() {
  const uint8_t* const screen = pc::Screen();
  for (int16_t row = 0; row < GridRows; ++row) {
    for (int16_t col = 0; col < GridColumns; ++col) {
      CellGrid[row * GridColumns + col] = screen[row * ScreenBytesPerCellRow + 2 * col];
    }
  }
}

}  // namespace

void FrameStep() {
  ReadBackCells();
  for (int16_t code = 0; code < SlopeCodeCount; ++code) {
    ActiveTable = DivisionTables[CodeDivisors[code] - 1];
    int16_t set_bits = 0;
    for (int16_t bit = 7; bit >= 0; --bit) {
      if ((code >> bit) & 1) {
        ActiveOffsets[set_bits] = NeighbourOffsets[7 - bit];
        ++set_bits;
      }
    }
    Kernels[set_bits](CellListHeads[code]);
  }
}

}  // namespace flow16
