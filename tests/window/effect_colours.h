// Whether a screenshot shows the effect: its share of pixels in the palette's black, red,
// yellow and white.
#pragma once

#include "virtual_display.h"

namespace flowtest {

// Shares of a window's pixels in the colours of the effect's black, red, yellow, white palette.
struct ColourShares {
  double lit = 0, red = 0, yellow = 0;
};

inline ColourShares Shares(const RgbImage& image) {
  ColourShares shares;
  for (uint32_t pixel : image.pixels) {
    const int r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
    shares.lit += r + g + b > 0;
    shares.red += r >= 0x80 && g < r / 4 && b < r / 4;
    shares.yellow += r >= 0xF0 && g >= 0x90 && b + 0x30 <= g;
  }
  const double count = image.pixels.empty() ? 1 : static_cast<double>(image.pixels.size());
  return {shares.lit / count, shares.red / count, shares.yellow / count};
}

// flow16 lights only the even lines of the Screen, so a third lit is already a picture.
inline bool ShowsTheEffect(const RgbImage& image) {
  const ColourShares shares = Shares(image);
  return shares.lit > 0.3 && shares.red > 0.02 && shares.yellow > 0.02;
}

}  // namespace flowtest
