// Everything flow32 keeps: the fixed arrays of its design and the frame loop's buffer roles, in
// one plain struct, so that loading the program is one assignment and a copy of it is the whole
// program as it stands at a keyboard poll.
#pragma once

#include <cstdint>
#include <type_traits>

#include "flow32/cell_lists.h"
#include "flow32/division_tables.h"
#include "flow32/grid.h"

namespace flow32 {

struct State {
  uint8_t Terrain[CellCount]{};
  CellListArrays CellLists{};
  // Two brightness arrays in one block; the frame loop swaps their source and destination roles.
  uint8_t FrameBuffers[2 * CellCount]{};
  // Sub-table for divisor d starts at TableStarts[d - 1]; entry j is
  // clamp((j + bias) / d, 0, 255), the division truncating toward zero.
  uint8_t DivisionTables[DivisorCount * DivisionTableEntries]{};
  uint32_t TableStarts[DivisorCount]{};
  int32_t bias = 0;
  uint16_t NoiseLfsr = 0x6502;  // only NextNoiseBit changes it
  // Where in FrameBuffers the frame loop's source and destination arrays start.
  uint32_t source = 0;
  uint32_t destination = 0;
};

static_assert(std::is_trivially_copyable_v<State>);

extern State state;

}  // namespace flow32
