#include "flow32/kernels.h"

#include <array>
#include <cstddef>
#include <utility>

#include "flow32/cell_lists.h"
#include "flow32/grid.h"
#include "flow32/state.h"

namespace flow32 {

namespace {

// The farthest a neighbour lies from its cell, the south-east one.
constexpr std::size_t Reach = GridWidth + 1;

// For the code's set bits, bit 7 first, where the source holds that neighbour of cell Reach; done
// once per list, never per cell. A neighbour is then one addition from its cell where an offset
// makes two, which WebAssembly (whose addresses are one value) runs measurably faster.
template <std::size_t N>
std::array<const uint8_t*, N> BindNeighbours(uint8_t code, const uint8_t* source) {
  std::array<const uint8_t*, N> neighbours{};
  if constexpr (N == 8) {
    for (std::size_t bit = 0; bit < N; ++bit) {
      neighbours[bit] = source + Reach + NeighbourOffsets[bit];  // only code 255 has eight bits
    }
  } else if constexpr (N > 0) {
    std::size_t m = 0;
    for (std::size_t bit = 0; bit < NeighbourOffsets.size(); ++bit) {
      if (code & (0x80 >> bit)) {
        neighbours[m++] = source + Reach + NeighbourOffsets[bit];
      }
    }
  }
  return neighbours;
}

// Exactly N additions, unrolled at compile time; the neighbours read `cell - Reach` past their
// bases (an interior cell is at least Reach in).
template <std::size_t... M>
unsigned SumOfCell(const uint8_t* source, std::size_t cell,
                   const std::array<const uint8_t*, sizeof...(M)>& neighbours,
                   std::index_sequence<M...>) {
  [[maybe_unused]] const std::size_t from_reach = cell - Reach;
  return (unsigned{source[cell]} + ... + neighbours[M][from_reach]);
}

template <std::size_t N>
void Kernel(uint8_t code, const uint8_t* __restrict active_table, const uint8_t* __restrict source,
            uint8_t* __restrict destination, uint8_t* __restrict screen) {
  const std::array<const uint8_t*, N> neighbours = BindNeighbours<N>(code, source);
  const uint16_t* __restrict const next_links = state.CellLists.next;
  // A full-width index, so that a loaded link is the next address with no widening in between.
  std::size_t i = state.CellLists.heads[code];
  while (i != EndOfList) {
    const std::size_t next = next_links[i];  // first: the walk waits for nothing else
    const uint8_t value =
        active_table[SumOfCell(source, i, neighbours, std::make_index_sequence<N>())];
    destination[i] = value;
    screen[i] = value;
    i = next;
  }
}

}  // namespace

KernelFunction* const Kernels[9] = {&Kernel<0>, &Kernel<1>, &Kernel<2>, &Kernel<3>, &Kernel<4>,
                                    &Kernel<5>, &Kernel<6>, &Kernel<7>, &Kernel<8>};

}  // namespace flow32
