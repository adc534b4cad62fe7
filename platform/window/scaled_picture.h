// The Screen scaled into a window's 32-bit pixels, nearest-neighbour, drawing again only the rows
// that changed since the last draw.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/base/argb_palette.h"
#include "platform/base/screen.h"
#include "platform/window/window_layout.h"

namespace pc {

// Window rows [y, y + height) that were drawn.
struct RowSpan {
  int y, height;
  bool operator==(const RowSpan&) const = default;
};

class ScaledPicture {
 public:
  // Where the picture goes in the window; everything is drawn at the next Draw.
  void Place(PixelRect rect);
  const PixelRect& rect() const { return rect_; }

  // Writes the picture's rows whose Screen rows changed since the last Draw (all of them when
  // `whole`) into `pixels`, the window's rows `pitch` bytes apart, in `colours` (one 32-bit pixel
  // per palette entry). Returns the spans of window rows written, top to bottom.
  std::vector<RowSpan> Draw(const uint8_t* screen, const ArgbPalette& colours, bool whole,
                            uint8_t* pixels, int pitch);

 private:
  PixelRect rect_{};
  std::vector<uint16_t> source_x_;  // for each column of the picture, its Screen column
  std::vector<uint16_t> source_y_;  // for each row of the picture, its Screen row
  std::array<uint8_t, ScreenBytes> drawn_{};
  bool drawn_valid_ = false;
};

}  // namespace pc
