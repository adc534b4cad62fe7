#include "platform/window/window_layout.h"

#include <algorithm>

#include "platform/base/screen.h"

namespace pc {

namespace {

constexpr int FourThreeHeight = ScreenWidth * 3 / 4;
// Of the usable area, what a window may take, leaving room for the title bar and frame.
constexpr int UsablePercent = 90;

PixelRect Centred(PixelSize size, PixelSize output) {
  return {(output.width - size.width) / 2, (output.height - size.height) / 2, size.width,
          size.height};
}

}  // namespace

PixelSize PictureShape(Aspect aspect) {
  return {ScreenWidth, aspect == Aspect::FourThree ? FourThreeHeight : ScreenHeight};
}

PixelSize WindowSize(Aspect aspect, int scale) {
  const PixelSize shape = PictureShape(aspect);
  return {shape.width * scale, shape.height * scale};
}

int FittingScale(Aspect aspect, PixelSize usable) {
  const PixelSize shape = PictureShape(aspect);
  const int by_width = usable.width * UsablePercent / 100 / shape.width;
  const int by_height = usable.height * UsablePercent / 100 / shape.height;
  return std::max(1, std::min(by_width, by_height));
}

PixelRect PictureRect(Aspect aspect, Scaling scaling, PixelSize output) {
  const PixelSize shape = PictureShape(aspect);
  if (scaling == Scaling::Integer) {
    for (int rows = output.height / ScreenHeight; rows >= 1; --rows) {
      const int height = rows * ScreenHeight;
      const int width = (height * shape.width + shape.height / 2) / shape.height;
      if (width <= output.width)
        return Centred({width, height}, output);
    }
  }
  PixelSize size = output;
  if (output.width * shape.height > output.height * shape.width) {
    size.width = (output.height * shape.width + shape.height / 2) / shape.height;
  } else {
    size.height = (output.width * shape.height + shape.width / 2) / shape.width;
  }
  return Centred(size, output);
}

}  // namespace pc
