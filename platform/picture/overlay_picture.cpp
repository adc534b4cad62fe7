/*
 * Turns a grid of cell values into a Screen-sized ARGB image, then stretches such an image into
 * part of a surface. OverlayPixels finds the cell over each pixel and CellColour picks its colour,
 * from the value or from the Screen's colour beneath. DrawScreenImage knows nothing of cells, and
 * neither keeps state between calls.
 */
#include "platform/picture/overlay_picture.h"

#include <algorithm>
#include <cstddef>

#include "platform/base/screen.h"

namespace host::picture {

namespace {

// One shift divides all three channels; the mask drops the bits that fall in from the channel
// above, so 0xFF becomes 0x3F.
uint32_t Quarter(uint32_t colour) {
  return 0xFF000000u | ((colour >> 2) & 0x003F3F3Fu);
}

// `from` mixed with `to`, `parts` of 256 of `to`.
uint32_t Mix(uint32_t from, uint32_t to, int parts) {
  uint32_t mixed = 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int a = static_cast<int>((from >> shift) & 0xFF),
              b = static_cast<int>((to >> shift) & 0xFF);
    // With `parts` from 0 to 256 the result stays between a and b, so it cannot spill into the
    // next channel.
    mixed |= static_cast<uint32_t>(a + (b - a) * parts / 256) << shift;
  }
  return mixed;
}

// The colour of one cell's value, `under` the Screen's colour at the cell.
uint32_t CellColour(pc::Overlay which, uint8_t value, uint8_t lowest, uint8_t highest,
                    uint32_t under) {
  switch (which) {
    case pc::Overlay::Heights: {
      // At least 1, so a flat map divides safely and comes out black. From 10 to 60, a value of 35
      // gives 25 * 255 / 50 = 127.
      const int range = std::max(1, highest - lowest);
      const auto grey = static_cast<uint32_t>((value - lowest) * 255 / range);
      return 0xFF000000u | grey << 16 | grey << 8 | grey;
    }
    case pc::Overlay::NeighbourCount:
      return value < NeighbourCountColours.size() ? NeighbourCountColours[value] : BorderColour;
    case pc::Overlay::Changed:
      return value != 0 ? ChangedColour : Quarter(under);
    case pc::Overlay::Sparks:
      if (value == pc::SparkNow)
        return SparkColour;
      if (value == pc::FlickerNow)
        return FlickerColour;
      // Must come before the fade, whose formula would give 0 the full TrackColour.
      if (value == 0)
        return Quarter(under);
      // Fading with the track's age, to nothing a second after.
      return Mix(Quarter(under), TrackColour,
                 256 * (pc::SparkTrackFrames + 1 - value) / (pc::SparkTrackFrames + 1));
  }
  return under;
}

}  // namespace

std::vector<uint32_t> OverlayPixels(const backend::OverlayMap& map, const uint8_t* screen,
                                    const base::ArgbPalette& colours) {
  // Iterators, dereferenced only for pixels inside the grid.
  const auto [lowest, highest] = std::minmax_element(map.cells.begin(), map.cells.end());
  std::vector<uint32_t> image(base::ScreenBytes);
  const pc::CellGrid& grid = map.grid;
  for (int y = 0; y < base::ScreenHeight; ++y) {
    for (int x = 0; x < base::ScreenWidth; ++x) {
      const int column = x / grid.cell_width, row = y / grid.cell_height;
      const int pixel = y * base::ScreenWidth + x;
      // A cell's colour over the whole block it covers: the Screen under it is its first row's.
      const int shown = row * grid.cell_height * base::ScreenWidth + x;
      image[pixel] = column < grid.across && row < grid.down
                         ? CellColour(map.which, map.cells[row * grid.across + column], *lowest,
                                      *highest, colours[screen[shown]])
                         : BorderColour;
    }
  }
  return image;
}

void DrawScreenImage(const std::vector<uint32_t>& image, PixelRect rect, int from_x,
                     uint8_t* pixels, int pitch) {
  if (rect.width <= 0 || rect.height <= 0)
    return;
  // Surface column to picture column; at rect.width nothing is drawn.
  const int first = std::clamp(from_x - rect.x, 0, rect.width);
  std::vector<int> source_x(rect.width);
  for (int x = first; x < rect.width; ++x)
    source_x[x] = (2 * x + 1) * base::ScreenWidth / (2 * rect.width);
  for (int y = 0; y < rect.height; ++y) {
    // The division must finish before the multiplication, to land on a row's start: at height 400,
    // y = 3 gives 1400 / 800 = 1, offset 320.
    const uint32_t* in =
        image.data() + (2 * y + 1) * base::ScreenHeight / (2 * rect.height) * base::ScreenWidth;
    // `pitch` counts bytes, so the row is reached before the cast and rect.x, in pixels, added
    // after it.
    auto* out =
        reinterpret_cast<uint32_t*>(pixels + static_cast<std::ptrdiff_t>(rect.y + y) * pitch) +
        rect.x;
    for (int x = first; x < rect.width; ++x)
      out[x] = in[source_x[x]];
  }
}

}  // namespace host::picture
