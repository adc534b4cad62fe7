#include "flow16/frame_step.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "flow16/division_tables.h"
#include "flow16/grid.h"
#include "flow16/state.h"
#include "platform/pc/pc.h"

namespace flow16 {

namespace {

// The farthest a neighbour lies from its cell, the south-east one.
constexpr std::size_t Reach = GridColumns + 1;

// A cell's own brightness and its n neighbours', these read `cell - Reach` past their bases (an
// interior cell is at least Reach in).
template <std::size_t... term>
unsigned NeighbourhoodSum(const uint8_t* cells, std::size_t cell,
                          const std::array<const uint8_t*, sizeof...(term)>& neighbours,
                          std::index_sequence<term...>) {
  [[maybe_unused]] const std::size_t from_reach = cell - Reach;
  return (unsigned{cells[cell]} + ... + neighbours[term][from_reach]);
}

// For each of the first n offsets, where CellGrid holds that neighbour of cell Reach, bound once
// per list: a neighbour is then one addition from its cell where an offset makes two, which
// WebAssembly (whose addresses are one value) runs measurably faster.
template <std::size_t... term>
std::array<const uint8_t*, sizeof...(term)> BindNeighbours(const uint8_t* cells,
                                                           const std::array<int16_t, 8>& offsets,
                                                           std::index_sequence<term...>) {
  return {(cells + Reach + offsets[term])...};
}

// The kernel for codes with n set bits: exactly n neighbour terms, no test per neighbour.
template <std::size_t n>
void Kernel(uint16_t first_cell) {
  const uint16_t* __restrict const table = state.ActiveTable;
  // Code 255 alone has all eight bits, so Kernel 8's offsets are the constant ones.
  const uint8_t* __restrict const cells = state.CellGrid.data();
  const std::array<const uint8_t*, n> neighbours = BindNeighbours(
      cells, n == 8 ? NeighbourOffsets : state.ActiveOffsets, std::make_index_sequence<n>());
  const int16_t* __restrict const links = state.RawTerrain.data();
  const uint16_t* __restrict const row_offsets = state.RowOffsets.data();
  uint8_t* __restrict const screen = pc::Screen();
  // A full-width index, so that a loaded link is the next address with no widening in between.
  std::size_t cell = first_cell;
  while (cell != ListEnd) {
    const std::size_t next = static_cast<uint16_t>(links[cell]);  // first: the walk waits on it
    const unsigned sum = NeighbourhoodSum(cells, cell, neighbours, std::make_index_sequence<n>());
    StoreCellWord(screen, static_cast<uint16_t>(2 * cell + row_offsets[cell >> 5]), table[sum]);
    cell = next;
  }
}

template <std::size_t... n>
constexpr std::array<void (*)(uint16_t), sizeof...(n)> MakeKernels(std::index_sequence<n...>) {
  return {&Kernel<n>...};
}

constexpr auto Kernels = MakeKernels(std::make_index_sequence<9>());

// A cell is the low byte of its pixel pair, the left pixel. Read as whole pairs, a row is copied
// many cells per instruction.
void ReadBackCells(const uint8_t* __restrict screen) {
  for (int16_t row = 0; row < GridRows; ++row) {
    for (int16_t col = 0; col < GridColumns; ++col) {
      uint16_t pixel_pair;
      std::memcpy(&pixel_pair, screen + row * ScreenBytesPerCellRow + 2 * col, sizeof pixel_pair);
      state.CellGrid[row * GridColumns + col] = static_cast<uint8_t>(pixel_pair);
    }
  }
}

}  // namespace

void FrameStep() {
  ReadBackCells(pc::Screen());
  for (int16_t code = 0; code < SlopeCodeCount; ++code) {
    state.ActiveTable = state.DivisionTables[state.CodeDivisors[code] - 1];
    // Every bit's offset is written at the next free entry, which only a set bit then claims:
    // no branch on the bits.
    int16_t set_bits = 0;
    for (int16_t bit = 7; bit >= 0; --bit) {
      state.ActiveOffsets[set_bits] = NeighbourOffsets[7 - bit];
      set_bits = static_cast<int16_t>(set_bits + ((code >> bit) & 1));
    }
    Kernels[set_bits](state.CellListHeads[code]);
  }
}

}  // namespace flow16
