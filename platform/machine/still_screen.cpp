#include "platform/machine/still_screen.h"

#include <algorithm>

namespace pc {

void StillScreen::Poll(const uint8_t* screen, const DacPalette& palette) {
  // Only a run that may start again polls, so only such a run keeps a copy.
  if (screen_.empty())
    screen_.assign(ScreenBytes, 0);
  if (std::equal(screen_.begin(), screen_.end(), screen) && palette == palette_) {
    ++still_polls_;
    return;
  }
  std::copy(screen, screen + ScreenBytes, screen_.begin());
  palette_ = palette;
  still_polls_ = 0;
}

}  // namespace pc
