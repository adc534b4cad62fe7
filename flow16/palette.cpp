#include "flow16/palette.h"

#include <cstdint>

#include "platform/pc/pc.h"

namespace flow16 {
namespace {

// A component from its unclamped 8-bit level: clamped to 0..255, then cut to the DAC's 6 bits.
uint8_t DacLevel(int16_t level) {
  if (level < 0) {
    level = 0;
  }
  if (level > 255) {
    level = 255;
  }
  return static_cast<uint8_t>(level >> 2);
}

}  // namespace

void LoadPalette() {
  pc::OutPort(pc::DacWriteIndexPort, 0);
  for (int16_t entry = 0; entry <= 255; ++entry) {
    const int16_t red = 2 * entry;
    const int16_t green = 2 * entry - 128;
    const int16_t blue = 2 * entry - 192;
    pc::OutPort(pc::DacDataPort, DacLevel(red));
    pc::OutPort(pc::DacDataPort, DacLevel(green));
    pc::OutPort(pc::DacDataPort, DacLevel(blue));
  }
}

}  // namespace flow16
