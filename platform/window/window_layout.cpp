/*
 * Computes the picture's size and place in whole pixels from the arguments alone, rounding to the
 * nearest pixel by adding half the divisor before dividing by a side of the shape.
 */
#include "platform/window/window_layout.h"

#include <algorithm>

#include "platform/base/screen.h"

namespace pc {

namespace {

constexpr int FourThreeHeight = ScreenWidth * 3 / 4;

PixelRect Centred(PixelSize size, PixelSize output) {
  return {(output.width - size.width) / 2, (output.height - size.height) / 2, size.width,
          size.height};
}

}  // namespace

PixelSize PictureShape(Aspect aspect) {
  return {ScreenWidth, aspect == Aspect::FourThree ? FourThreeHeight : ScreenHeight};
}

PixelSize PictureSize(Aspect aspect, int scale) {
  const PixelSize shape = PictureShape(aspect);
  const int height = scale * ScreenHeight;
  // At 4:3 and scale 3 the height is 600 and the width (600 * 320 + 120) / 240 = 800.
  return {(height * shape.width + shape.height / 2) / shape.height, height};
}

int FittingScale(Aspect aspect, PixelSize room) {
  // The height gives the upper bound and the loop lowers it until the width fits too. The result
  // is 1 even when that does not fit, so PictureRect checks again.
  int scale = std::max(1, room.height / ScreenHeight);
  while (scale > 1 && PictureSize(aspect, scale).width > room.width)
    --scale;
  return scale;
}

PixelRect PictureRect(Aspect aspect, Scaling scaling, PixelSize output) {
  const PixelSize shape = PictureShape(aspect);
  if (scaling == Scaling::Integer) {
    const PixelSize size = PictureSize(aspect, FittingScale(aspect, output));
    if (size.width <= output.width && size.height <= output.height)
      return Centred(size, output);
  }
  PixelSize size = output;
  // Cross-multiplying compares the two ratios without division; a wider output gets bars left and
  // right.
  if (output.width * shape.height > output.height * shape.width) {
    size.width = (output.height * shape.width + shape.height / 2) / shape.height;
  } else {
    size.height = (output.width * shape.height + shape.width / 2) / shape.width;
  }
  return Centred(size, output);
}

}  // namespace pc
