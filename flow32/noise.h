// The terrain's one bit of noise per cell: a 16-bit right-shifting register with
// exclusive-nor feedback from bits 0, 3, 4 and 5.
#pragma once

#include <cstdint>

// Holds 0x6502 when the program is loaded; only NextNoiseBit changes it.
extern uint16_t NoiseLfsr;

// Advances NoiseLfsr by one step and returns the bit that drops out (0 or 1).
uint8_t NextNoiseBit();
