// What a screenshot shows: a part of it, and whether that is the effect (its share of pixels in
// the palette's black, red, yellow and white).
#pragma once

#include "virtual_display.h"

namespace flowtest {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Holds(const Rect& other) const {
    return other.x >= x && other.y >= y && other.x + other.width <= x + width &&
           other.y + other.height <= y + height;
  }
};

// The part of `image` in `rect`, black where `rect` reaches past it.
inline RgbImage Cut(const RgbImage& image, const Rect& rect) {
  RgbImage part{rect.width, rect.height, {}};
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    for (int x = rect.x; x < rect.x + rect.width; ++x) {
      const bool inside = x >= 0 && y >= 0 && x < image.width && y < image.height;
      part.pixels.push_back(inside ? image.pixels[static_cast<std::size_t>(y) * image.width + x]
                                   : 0);
    }
  }
  return part;
}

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
