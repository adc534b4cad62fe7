// The terrain's one bit of noise per cell: a 16-bit right-shifting register with
// exclusive-nor feedback from bits 0, 3, 4 and 5, kept in the state's NoiseLfsr.
#pragma once

#include <cstdint>

namespace flow32 {

// Advances NoiseLfsr by one step and returns the bit that drops out (0 or 1).
uint8_t NextNoiseBit();

}  // namespace flow32
