// The VGA palette DAC as its write-index and data ports drive it.
#pragma once

#include <cstdint>

#include "platform/base/palette.h"

namespace pc {

class Dac {
 public:
  void WriteIndex(uint8_t index);
  // Stores the next component (red, green, blue) of the current entry; after blue the index
  // moves on, from 255 to 0.
  void WriteData(uint8_t value);

  const base::DacPalette& palette() const { return palette_; }
  // Counts the writes that changed an entry, so a viewer can tell when to rebuild its colours.
  uint64_t generation() const { return generation_; }
  bool operator==(const Dac&) const = default;

 private:
  base::DacPalette palette_{};
  uint8_t index_ = 0;
  int component_ = 0;  // 0 red, 1 green, 2 blue
  uint64_t generation_ = 0;
};

}  // namespace pc
