// What the last picture was made of, so that a back end draws again only the Screen rows that
// changed since, and nothing when nothing did.
#pragma once

#include <array>
#include <cstdint>

#include "platform/backend/backend.h"
#include "platform/base/screen.h"

namespace host::picture {

struct ScreenChanges {
  // Everything is to be drawn again: no picture was made yet, what was drawn is gone, or the
  // palette, the video mode or the pause changed.
  bool whole = true;
  std::array<bool, base::ScreenHeight> rows{};  // each pc::Screen row that changed, when not whole
  bool Any() const;
};

class ScreenRecord {
 public:
  // What differs in `display` from the picture last made.
  ScreenChanges Changes(const backend::ScreenState& state) const;
  // A picture is made of `display`: what differs from the last one, which it now is.
  ScreenChanges Take(const backend::ScreenState& state);
  // What was drawn is gone (a new size, an uncovered window): the next picture is whole.
  void Forget() { valid_ = false; }

 private:
  std::array<uint8_t, base::ScreenBytes> screen_{};
  uint64_t palette_generation_ = 0;
  uint8_t video_mode_ = 0;
  bool paused_ = false;
  bool valid_ = false;
};

}  // namespace host::picture
