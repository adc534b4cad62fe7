// One list of interior cells per slope code, threaded through a next-link per cell.
#pragma once

#include <cstdint>

#include "flow32/grid.h"

namespace flow32 {

inline constexpr uint16_t EndOfList = 0xFFFF;  // ends a list and marks an empty head
inline constexpr int SlopeCodeCount = 256;

struct CellListArrays {
  uint16_t heads[SlopeCodeCount];
  uint16_t next[CellCount];  // border cells' links are never written or read
};

// Gives every interior cell its slope code from the Terrain (bit set: that neighbour is at most
// as high) and pushes it at the front of that code's list, so each list runs in decreasing index.
void BuildCellLists();

}  // namespace flow32
