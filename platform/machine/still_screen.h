// FLOW_LOOP's watch on the Screen: how many polls in a row found it as the one before.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/palette.h"
#include "platform/base/screen.h"

namespace pc {

// Three seconds of frames at the 70 Hz of mode 13h.
inline constexpr uint64_t StillFramesBeforeStartAgain = 3 * Mode13hRefreshHz;

class StillScreen {
 public:
  // At the end of each poll, with the Screen and its palette as the poll leaves them.
  void Poll(const uint8_t* screen, const DacPalette& palette);
  // Still for StillFramesBeforeStartAgain polls.
  bool LongEnough() const { return still_polls_ >= StillFramesBeforeStartAgain; }
  // A fresh PC: counts again from its first poll.
  void Forget() { still_polls_ = 0; }

 private:
  std::vector<uint8_t> screen_;  // as the last poll left it; before the first, none: all zero
  DacPalette palette_{};
  uint64_t still_polls_ = 0;
};

}  // namespace pc
