/*
 * Writes the palette one component at a time; setting the index restarts at red, even in the
 * middle of an entry.
 */
#include "platform/pc/dac.h"

namespace pc {

namespace {
constexpr uint8_t Dac6Mask = 0x3F;
}

void Dac::WriteIndex(uint8_t index) {
  index_ = index;
  component_ = 0;
}

void Dac::WriteData(uint8_t value) {
  base::DacEntry& entry = palette_[index_];
  uint8_t* const components[] = {&entry.red, &entry.green, &entry.blue};
  // Masked before the comparison, so 0xFF over a stored 63 counts as no change.
  const uint8_t level = value & Dac6Mask;
  if (*components[component_] != level) {
    *components[component_] = level;
    ++generation_;
  }
  if (++component_ == 3) {
    component_ = 0;
    ++index_;  // uint8_t: 255 wraps to 0
  }
}

}  // namespace pc
