#include "platform/picture/screen_record.h"

#include <algorithm>
#include <cstring>

namespace pc {

bool ScreenChanges::Any() const {
  return whole || std::find(rows.begin(), rows.end(), true) != rows.end();
}

ScreenChanges ScreenRecord::Changes(const Display& display) const {
  ScreenChanges changes;
  changes.whole = !valid_ || display.palette_generation != palette_generation_ ||
                  display.video_mode != video_mode_ || display.paused != paused_;
  // A still picture costs one comparison of the whole Screen, the case to keep cheapest.
  if (changes.whole || std::memcmp(display.screen, screen_.data(), ScreenBytes) == 0)
    return changes;
  for (int y = 0; y < ScreenHeight; ++y) {
    changes.rows[y] = std::memcmp(display.screen + y * ScreenWidth,
                                  screen_.data() + y * ScreenWidth, ScreenWidth) != 0;
  }
  return changes;
}

ScreenChanges ScreenRecord::Take(const Display& display) {
  const ScreenChanges changes = Changes(display);
  if (changes.Any())
    std::memcpy(screen_.data(), display.screen, ScreenBytes);
  palette_generation_ = display.palette_generation;
  video_mode_ = display.video_mode;
  paused_ = display.paused;
  valid_ = true;
  return changes;
}

}  // namespace pc
