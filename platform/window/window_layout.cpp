/*
 * Integer arithmetic for placing the picture: a shape fixes the proportions, a whole scale of the
 * rows gives a size, and that size or the largest fit is centred in the output.
 */
#include "platform/window/window_layout.h"

#include <algorithm>

#include "platform/base/screen.h"

namespace host::window {

namespace {

constexpr int FourThreeHeight = base::ScreenWidth * 3 / 4;

// An odd leftover pixel goes to the right or the bottom.
picture::PixelRect Centred(picture::PixelSize size, picture::PixelSize output) {
  return {(output.width - size.width) / 2, (output.height - size.height) / 2, size.width,
          size.height};
}

}  // namespace

picture::PixelSize PictureShape(backend::Aspect aspect) {
  return {base::ScreenWidth,
          aspect == backend::Aspect::FourThree ? FourThreeHeight : base::ScreenHeight};
}

// Width is rounded to the nearest pixel: 4:3 at scale 1 is (200 * 320 + 120) / 240 = 267.
picture::PixelSize PictureSize(backend::Aspect aspect, int scale) {
  const picture::PixelSize shape = PictureShape(aspect);
  const int height = scale * base::ScreenHeight;
  return {(height * shape.width + shape.height / 2) / shape.height, height};
}

// Starts from the height alone, then steps down until the width fits: 4:3 in 1000x900 tries 4
// (1067 wide) and returns 3 (800 wide).
int FittingScale(backend::Aspect aspect, picture::PixelSize room) {
  int scale = std::max(1, room.height / base::ScreenHeight);
  while (scale > 1 && PictureSize(aspect, scale).width > room.width)
    --scale;
  return scale;
}

picture::PixelRect PictureRect(backend::Aspect aspect, backend::Scaling scaling,
                               picture::PixelSize output) {
  const picture::PixelSize shape = PictureShape(aspect);
  if (scaling == backend::Scaling::Integer) {
    // FittingScale returns 1 even when that is too large, hence the check below.
    const picture::PixelSize size = PictureSize(aspect, FittingScale(aspect, output));
    if (size.width <= output.width && size.height <= output.height)
      return Centred(size, output);
  }
  picture::PixelSize size = output;
  // Cross-multiplied to compare proportions without division; a wider output gets side bars,
  // otherwise 4:3 in 1000x900 becomes 1000x750 at y 75.
  if (output.width * shape.height > output.height * shape.width) {
    size.width = (output.height * shape.width + shape.height / 2) / shape.height;
  } else {
    size.height = (output.width * shape.height + shape.width / 2) / shape.width;
  }
  return Centred(size, output);
}

}  // namespace host::window
