#include "platform/terminal/terminal_cells.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/base/screen.h"

namespace pc {

namespace {

constexpr int RgbBytes = 3;
constexpr int RowBytes = ScreenWidth * RgbBytes;
// chafa works on 8x8 pixels a cell; a row of cells is given exactly that many pixel rows, so its
// canvas only scales across.
constexpr int PixelRowsPerCell = CHAFA_SYMBOL_HEIGHT_PIXELS;
// Every symbol of the map is tried on every cell: with two symbols that is cheaper than chafa's
// quick search, which sorts each cell's pixels first.
constexpr float TryEverySymbol = 1.0f;
constexpr gunichar UpperHalfBlock = 0x2580;
// The weights of the Screen's rows in a pixel row add up to this.
constexpr int WeightBits = 8;
constexpr int WeightTotal = 1 << WeightBits;

}  // namespace

TerminalCells::TerminalCells(const TerminalAbilities& abilities, int columns, int rows)
    : rows_(rows),
      taps_(static_cast<std::size_t>(rows) * PixelRowsPerCell),
      made_(static_cast<std::size_t>(rows), false),
      row_pixels_(static_cast<std::size_t>(PixelRowsPerCell) * RowBytes) {
  // Each pixel row of the cells takes the mean of the Screen's rows over the height of half a
  // cell around it, and chafa then takes the mean of four pixel rows for each half; so each half
  // is smoothed over some three times its height rather than one. A single box of its height
  // beats against a pattern of rows such as flow16's scanlines (every other row black) and
  // draws stripes across the picture; the wider, rounder filter leaves none.
  // In units of 1 / (2 * pixel_rows) of a Screen row, so that every bound is a whole number:
  // pixel row k is centred at (2k + 1) * ScreenHeight, half a cell is 8 * ScreenHeight high,
  // and Screen row y spans [2 * pixel_rows * y, 2 * pixel_rows * (y + 1)).
  const int pixel_rows = rows * PixelRowsPerCell;
  const int screen_row = 2 * pixel_rows;
  const int half_cell = PixelRowsPerCell * ScreenHeight;
  for (int k = 0; k < pixel_rows; ++k) {
    const int centre = (2 * k + 1) * ScreenHeight;
    const int top = std::max(centre - half_cell / 2, 0);
    const int bottom = std::min(centre + half_cell / 2, ScreenHeight * screen_row);
    for (int y = top / screen_row; y * screen_row < bottom; ++y) {
      const int overlap = std::min(bottom, (y + 1) * screen_row) - std::max(top, y * screen_row);
      if (overlap > 0)
        taps_[k].push_back({y, overlap * WeightTotal / (bottom - top)});
    }
    // The rounding's rest to the largest, so that a flat colour stays exactly as it is.
    int rest = WeightTotal;
    for (const Tap& tap : taps_[k])
      rest -= tap.weight;
    std::max_element(taps_[k].begin(), taps_[k].end(), [](const Tap& a, const Tap& b) {
      return a.weight < b.weight;
    })->weight += rest;
  }

  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, columns, 1);
  // In 256 colours the cells get true colours, which the picture maps to entries keeping their
  // hue: chafa's own choice of entry turns dark reds grey, and costs more.
  chafa_canvas_config_set_canvas_mode(config, abilities.colours == CHAFA_CANVAS_MODE_INDEXED_240
                                                  ? CHAFA_CANVAS_MODE_TRUECOLOR
                                                  : abilities.colours);
  chafa_canvas_config_set_preprocessing_enabled(config, FALSE);  // the DAC's colours as they are
  chafa_canvas_config_set_work_factor(config, TryEverySymbol);
  ChafaSymbolMap* symbols = chafa_symbol_map_new();
  // A space and the upper half block: each cell shows two colours, one above the other. A cell
  // covers a few of the Screen's pixels at the sizes terminals have, and its halves show them
  // nearly as well as the finer block symbols, at a fifth of the processor time; and every
  // font has them.
  chafa_symbol_map_add_by_tags(symbols, CHAFA_SYMBOL_TAG_SPACE);
  chafa_symbol_map_add_by_range(symbols, UpperHalfBlock, UpperHalfBlock);
  chafa_canvas_config_set_symbol_map(config, symbols);
  chafa_symbol_map_unref(symbols);
  for (int row = 0; row < rows; ++row)
    canvases_.push_back(chafa_canvas_new(config));
  chafa_canvas_config_unref(config);
}

TerminalCells::~TerminalCells() {
  for (ChafaCanvas* canvas : canvases_)
    chafa_canvas_unref(canvas);
}

const std::vector<bool>& TerminalCells::Update(const uint8_t* rgb) {
  std::vector<bool> changed(ScreenHeight, true);
  if (!rgb_made_.empty()) {
    for (int y = 0; y < ScreenHeight; ++y)
      changed[y] = std::memcmp(&rgb[y * RowBytes], &rgb_made_[y * RowBytes], RowBytes) != 0;
  }
  for (int row = 0; row < rows_; ++row) {
    const auto first = taps_.begin() + row * PixelRowsPerCell;
    made_[row] = std::any_of(first, first + PixelRowsPerCell, [&](const std::vector<Tap>& taps) {
      return std::any_of(taps.begin(), taps.end(),
                         [&](const Tap& tap) { return changed[tap.screen_row]; });
    });
    if (made_[row])
      MakeRow(row, rgb);
  }
  rgb_made_.assign(rgb, rgb + ScreenHeight * RowBytes);
  return made_;
}

void TerminalCells::MakeRow(int row, const uint8_t* rgb) {
  std::array<int, RowBytes> sums;
  for (int k = 0; k < PixelRowsPerCell; ++k) {
    sums.fill(WeightTotal / 2);
    for (const Tap& tap : taps_[row * PixelRowsPerCell + k]) {
      const uint8_t* in = &rgb[tap.screen_row * RowBytes];
      for (int i = 0; i < RowBytes; ++i)
        sums[i] += tap.weight * in[i];
    }
    uint8_t* out = &row_pixels_[k * RowBytes];
    for (int i = 0; i < RowBytes; ++i)
      out[i] = static_cast<uint8_t>(sums[i] >> WeightBits);
  }
  chafa_canvas_draw_all_pixels(canvases_[row], CHAFA_PIXEL_RGB8, row_pixels_.data(), ScreenWidth,
                               PixelRowsPerCell, RowBytes);
}

TerminalCell TerminalCells::At(int column, int row) const {
  TerminalCell cell{chafa_canvas_get_char_at(canvases_[row], column, 0), 0, 0};
  chafa_canvas_get_raw_colors_at(canvases_[row], column, 0, &cell.foreground, &cell.background);
  return cell;
}

}  // namespace pc
