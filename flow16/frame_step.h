// One frame of flow16: the cells are read back from the Screen, and every code's kernel writes
// the new brightness of its cells straight back to it.
#pragma once

#include <array>
#include <cstdint>

namespace flow16 {

// The division table and the neighbour offsets of the code in hand; for a code with n set bits
// the first n offsets are its own, and only they are read.
extern const uint16_t* ActiveTable;
extern std::array<int16_t, 8> ActiveOffsets;

void FrameStep();

}  // namespace flow16
