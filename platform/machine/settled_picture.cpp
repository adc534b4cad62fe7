#include "platform/machine/settled_picture.h"

namespace host::machine {

void SettledPicture::Poll(const uint8_t* screen, const base::DacPalette& palette) {
  // Colours, not indices: a palette change alone changes the picture.
  std::array<uint32_t, base::DacEntries> colour_of;
  for (int i = 0; i < base::DacEntries; ++i)
    colour_of[i] = palette[i].red << 16 | palette[i].green << 8 | palette[i].blue;
  // Only a run that may start again polls, so only such a run keeps a copy.
  const bool first = colours_.empty();
  if (first)
    colours_.resize(base::ScreenBytes);
  uint32_t changed = 0;
  for (int i = 0; i < base::ScreenBytes; ++i) {
    const uint32_t colour = colour_of[screen[i]];
    changed += colour != colours_[i];
    colours_[i] = colour;
  }
  ++polls_;
  if (first)
    return;  // nothing to compare with yet
  uint32_t& slot = changed_[polls_ % PollsPerSecond];
  changed_in_second_ += changed;
  changed_in_second_ -= slot;
  slot = changed;
}

void SettledPicture::Forget() {
  colours_.clear();
  changed_.fill(0);
  changed_in_second_ = 0;
  polls_ = 0;
}

}  // namespace host::machine
