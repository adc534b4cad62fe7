// Sizes and places of pictures, in a surface's pixels.
#pragma once

namespace host::picture {

struct PixelSize {
  int width, height;
  bool operator==(const PixelSize&) const = default;
};

struct PixelRect {
  int x, y, width, height;
  bool operator==(const PixelRect&) const = default;
};

}  // namespace host::picture
