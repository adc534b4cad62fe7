/*
 * Steps the one shared register, so the order of calls decides which bit each caller gets.
 */
#include "flow32/noise.h"

uint16_t NoiseLfsr = 0x6502;

uint8_t NextNoiseBit() {
  const uint16_t s = NoiseLfsr;
  const uint8_t out = s & 1;
  // From 0x6502 all four tapped bits are 0, so feedback is 1 and the register becomes 0xB281.
  const uint16_t feedback = ~(s ^ (s >> 3) ^ (s >> 4) ^ (s >> 5)) & 1;
  NoiseLfsr = static_cast<uint16_t>((s >> 1) | (feedback << 15));
  return out;
}
