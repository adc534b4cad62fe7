#include "platform/terminal/terminal_cells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/pc/pc.h"

namespace {

constexpr int RgbBytes = 3;

pc::TerminalAbilities TrueColour() {
  const char* environment[] = {"TERM=xterm-256color", "COLORTERM=truecolor", nullptr};
  return pc::DetectTerminal(const_cast<char**>(environment));
}

// The mean red level of Screen rows [top, bottom), rows in fractions.
double MeanRed(const std::vector<uint8_t>& rgb, double top, double bottom) {
  double sum = 0;
  for (int y = static_cast<int>(top); y < bottom; ++y) {
    const double part = std::min<double>(bottom, y + 1) - std::max<double>(top, y);
    sum += part * rgb[y * pc::ScreenWidth * RgbBytes];
  }
  return sum / (bottom - top);
}

TEST(TerminalCells, EachHalfOfACellShowsTheMeanOfTheRowsItCovers) {
  // Every other row lit, as flow16 draws: the hardest case for rows that do not line up.
  std::vector<uint8_t> rgb(pc::ScreenBytes * RgbBytes, 0);
  for (int y = 0; y < pc::ScreenHeight; y += 2)
    for (int x = 0; x < pc::ScreenWidth; ++x)
      rgb[(y * pc::ScreenWidth + x) * RgbBytes] = 255;
  for (auto [columns, rows] : {std::pair{160, 60}, std::pair{106, 40}, std::pair{32, 12}}) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    pc::TerminalCells cells(TrueColour(), columns, rows);
    const std::vector<bool> made = cells.Update(rgb.data());
    EXPECT_TRUE(std::all_of(made.begin(), made.end(), [](bool m) { return m; }));
    const double half = double(pc::ScreenHeight) / rows / 2;
    for (int row = 0; row < rows; ++row) {
      const pc::TerminalCell cell = cells.At(columns / 2, row);
      const int top = cell.symbol == ' ' ? cell.background : cell.foreground;
      const int bottom = cell.background;
      EXPECT_NEAR(top >> 16 & 0xFF, MeanRed(rgb, 2 * row * half, (2 * row + 1) * half), 3) << row;
      EXPECT_NEAR(bottom >> 16 & 0xFF, MeanRed(rgb, (2 * row + 1) * half, (2 * row + 2) * half), 3)
          << row;
    }
    const std::vector<bool> again = cells.Update(rgb.data());  // nothing changed: nothing made
    EXPECT_TRUE(std::none_of(again.begin(), again.end(), [](bool m) { return m; }));
  }
}

}  // namespace
