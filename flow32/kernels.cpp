#include "flow32/kernels.h"

#include <array>
#include <cstddef>
#include <utility>

#include "flow32/cell_lists.h"
#include "flow32/grid.h"

namespace {

// The offsets of the code's set bits, bit 7 first; done once per list, never per cell.
template <std::size_t N>
std::array<int32_t, N> BindOffsets(uint8_t code) {
  if constexpr (N == 0) {
    return {};
  } else if constexpr (N == 8) {
    return NeighbourOffsets;  // only code 255 has eight set bits
  } else {
    std::array<int32_t, N> active_offsets{};
    std::size_t m = 0;
    for (std::size_t bit = 0; bit < NeighbourOffsets.size(); ++bit) {
      if (code & (0x80 >> bit)) {
        active_offsets[m++] = NeighbourOffsets[bit];
      }
    }
    return active_offsets;
  }
}

// Exactly N additions, unrolled at compile time.
template <std::size_t... M>
unsigned SumOfCell(const uint8_t* source, std::size_t cell,
                   const std::array<int32_t, sizeof...(M)>& active_offsets,
                   std::index_sequence<M...>) {
  return (unsigned{source[cell]} + ... + source[cell + active_offsets[M]]);
}

template <std::size_t N>
void Kernel(uint8_t code, const uint8_t* __restrict active_table, const uint8_t* __restrict source,
            uint8_t* __restrict destination, uint8_t* __restrict screen) {
  const std::array<int32_t, N> active_offsets = BindOffsets<N>(code);
  const uint16_t* __restrict const next_links = CellLists.next;
  // A full-width index, so that a loaded link is the next address with no widening in between.
  std::size_t i = CellLists.heads[code];
  while (i != EndOfList) {
    const std::size_t next = next_links[i];  // first: the walk waits for nothing else
    const uint8_t value =
        active_table[SumOfCell(source, i, active_offsets, std::make_index_sequence<N>())];
    destination[i] = value;
    screen[i] = value;
    i = next;
  }
}

}  // namespace

KernelFunction* const Kernels[9] = {&Kernel<0>, &Kernel<1>, &Kernel<2>, &Kernel<3>, &Kernel<4>,
                                    &Kernel<5>, &Kernel<6>, &Kernel<7>, &Kernel<8>};
