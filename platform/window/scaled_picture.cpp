#include "platform/window/scaled_picture.h"

#include <cstring>

namespace pc {

namespace {

// The Screen position each of `size` picture positions shows: the one under its centre.
std::vector<uint16_t> SourcePositions(int size, int screen_size) {
  std::vector<uint16_t> positions(static_cast<std::size_t>(size));
  for (int i = 0; i < size; ++i)
    positions[i] = static_cast<uint16_t>((2 * i + 1) * screen_size / (2 * size));
  return positions;
}

}  // namespace

void ScaledPicture::Place(PixelRect rect) {
  rect_ = rect;
  source_x_ = SourcePositions(rect.width, ScreenWidth);
  source_y_ = SourcePositions(rect.height, ScreenHeight);
  drawn_valid_ = false;
}

std::vector<RowSpan> ScaledPicture::Draw(const uint8_t* screen, const ArgbPalette& colours,
                                         bool whole, uint8_t* pixels, int pitch) {
  // A still picture costs one comparison of the whole Screen, the case to keep cheapest.
  const bool redraw = whole || !drawn_valid_;
  if (!redraw && std::memcmp(screen, drawn_.data(), ScreenBytes) == 0)
    return {};
  // Only the rows that changed are copied.
  std::array<bool, ScreenHeight> changed{};
  for (int y = 0; y < ScreenHeight; ++y) {
    const uint8_t* row = screen + y * ScreenWidth;
    uint8_t* drawn_row = drawn_.data() + y * ScreenWidth;
    changed[y] = redraw || std::memcmp(row, drawn_row, ScreenWidth) != 0;
    if (changed[y])
      std::memcpy(drawn_row, row, ScreenWidth);
  }
  drawn_valid_ = true;

  std::vector<RowSpan> spans;
  const std::size_t row_bytes = static_cast<std::size_t>(rect_.width) * sizeof(uint32_t);
  const uint32_t* previous = nullptr;  // the picture row above, when it shows the same Screen row
  for (int row = 0; row < rect_.height; ++row) {
    const int source = source_y_[row];
    if (!changed[source]) {
      previous = nullptr;
      continue;
    }
    const int y = rect_.y + row;
    auto* out =
        reinterpret_cast<uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * pitch) + rect_.x;
    if (previous != nullptr && source_y_[row - 1] == source) {
      std::memcpy(out, previous, row_bytes);
    } else {
      const uint8_t* in = screen + source * ScreenWidth;
      for (int x = 0; x < rect_.width; ++x)
        out[x] = colours[in[source_x_[x]]];
    }
    previous = out;
    if (!spans.empty() && spans.back().y + spans.back().height == y) {
      ++spans.back().height;
    } else {
      spans.push_back({y, 1});
    }
  }
  return spans;
}

}  // namespace pc
