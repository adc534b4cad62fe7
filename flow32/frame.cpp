/*
 * Runs a frame by handing each slope code's list to the kernel for its number of set bits. The
 * division tables and cell lists must be built beforehand.
 */
#include "flow32/frame.h"

#include <bit>

#include "flow32/cell_lists.h"
#include "flow32/kernels.h"
#include "flow32/state.h"

namespace flow32 {

void RunSlopeCode(uint8_t code, const uint8_t* source, uint8_t* destination, uint8_t* screen) {
  const int neighbour_count = std::popcount(code);
  const int divisor = neighbour_count + 1;
  // Code 0x81 has two neighbours, so it takes divisor 3 and TableStarts[2].
  const uint8_t* active_table = state.DivisionTables + state.TableStarts[divisor - 1];
  Kernels[neighbour_count](code, active_table, source, destination, screen);
}

void RunFrame(const uint8_t* source, uint8_t* destination, uint8_t* screen) {
  for (int code = 0; code < SlopeCodeCount; ++code) {
    RunSlopeCode(static_cast<uint8_t>(code), source, destination, screen);
  }
}

}  // namespace flow32
