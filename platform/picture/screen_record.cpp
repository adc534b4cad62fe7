/*
 * Compares the Screen's state with a kept copy of the last one drawn. The palette, mode and pause
 * are tested first, then all the bytes at once, and single rows only when those differ. Changes
 * only asks, while Take also makes the state the new record, so its caller has to draw what it
 * returns or call Forget.
 */
#include "platform/picture/screen_record.h"

#include <algorithm>
#include <cstring>

namespace host::picture {

bool ScreenChanges::Any() const {
  return whole || std::find(rows.begin(), rows.end(), true) != rows.end();
}

ScreenChanges ScreenRecord::Changes(const backend::ScreenState& state) const {
  ScreenChanges changes;
  changes.whole = !valid_ || state.palette_generation != palette_generation_ ||
                  state.video_mode != video_mode_ || state.paused != paused_;
  // A still picture costs one comparison of the whole Screen, the case to keep cheapest.
  if (changes.whole || std::memcmp(state.screen, screen_.data(), base::ScreenBytes) == 0)
    return changes;
  for (int y = 0; y < base::ScreenHeight; ++y) {
    changes.rows[y] = std::memcmp(state.screen + y * base::ScreenWidth,
                                  screen_.data() + y * base::ScreenWidth, base::ScreenWidth) != 0;
  }
  return changes;
}

ScreenChanges ScreenRecord::Take(const backend::ScreenState& state) {
  const ScreenChanges changes = Changes(state);
  // When nothing differs, the kept bytes already equal the state's.
  if (changes.Any())
    std::memcpy(screen_.data(), state.screen, base::ScreenBytes);
  palette_generation_ = state.palette_generation;
  video_mode_ = state.video_mode;
  paused_ = state.paused;
  valid_ = true;
  return changes;
}

}  // namespace host::picture
