/*
 * Steps the shared NoiseLfsr once per call.
 */
#include "flow32/noise.h"

#include "flow32/state.h"

namespace flow32 {

uint8_t NextNoiseBit() {
  const uint16_t s = state.NoiseLfsr;
  const uint8_t out = s & 1;
  // An all-zero register feeds in a 1; only 0xFFFF repeats itself.
  const uint16_t feedback = ~(s ^ (s >> 3) ^ (s >> 4) ^ (s >> 5)) & 1;
  state.NoiseLfsr = static_cast<uint16_t>((s >> 1) | (feedback << 15));
  return out;
}

}  // namespace flow32
