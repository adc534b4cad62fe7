#include "platform/machine/settled_picture.h"

namespace host::machine {

namespace {

// Colours, not indices: a palette change alone changes the picture.
std::array<uint32_t, base::DacEntries> ColoursOf(const base::DacPalette& palette) {
  std::array<uint32_t, base::DacEntries> colour_of;
  for (int i = 0; i < base::DacEntries; ++i)
    colour_of[i] = palette[i].red << 16 | palette[i].green << 8 | palette[i].blue;
  return colour_of;
}

}  // namespace

void SettledPicture::Poll(const uint8_t* screen, const base::DacPalette& palette) {
  const std::array<uint32_t, base::DacEntries> colour_of = ColoursOf(palette);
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
  ++counts_.polls;
  if (first)
    return;  // nothing to compare with yet
  uint32_t& slot = counts_.changed[counts_.polls % PollsPerSecond];
  counts_.changed_in_second += changed;
  counts_.changed_in_second -= slot;
  slot = changed;
}

void SettledPicture::Forget() {
  colours_.clear();
  counts_ = Counts{};
}

void SettledPicture::Resume(const Counts& counts, const uint8_t* screen,
                            const base::DacPalette& palette) {
  counts_ = counts;
  colours_.clear();
  if (counts_.polls == 0)
    return;
  const std::array<uint32_t, base::DacEntries> colour_of = ColoursOf(palette);
  colours_.resize(base::ScreenBytes);
  for (int i = 0; i < base::ScreenBytes; ++i)
    colours_[i] = colour_of[screen[i]];
}

}  // namespace host::machine
