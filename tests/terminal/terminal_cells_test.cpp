#include "platform/terminal/terminal_cells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/screen.h"

namespace {

constexpr int RgbBytes = 3;

pc::TerminalAbilities TrueColour() {
  const char* environment[] = {"TERM=xterm-256color", "COLORTERM=truecolor", nullptr};
  return pc::DetectTerminal(const_cast<char**>(environment));
}

// The red level of each half cell, top down, at the picture's middle column.
std::vector<int> HalfCellReds(pc::TerminalCells& cells, int columns, int rows) {
  std::vector<int> reds;
  for (int row = 0; row < rows; ++row) {
    const pc::TerminalCell cell = cells.At(columns / 2, row);
    reds.push_back((cell.symbol == ' ' ? cell.background : cell.foreground) >> 16 & 0xFF);
    reds.push_back(cell.background >> 16 & 0xFF);
  }
  return reds;
}

TEST(TerminalCells, AFlatColourStaysAndScanlinesShowEvenlyWithoutStripes) {
  std::vector<uint8_t> flat(pc::ScreenBytes * RgbBytes, 0);
  std::vector<uint8_t> scanlines(pc::ScreenBytes * RgbBytes, 0);  // every other row, as flow16
  for (int y = 0; y < pc::ScreenHeight; ++y) {
    for (int x = 0; x < pc::ScreenWidth; ++x) {
      flat[(y * pc::ScreenWidth + x) * RgbBytes] = 200;
      scanlines[(y * pc::ScreenWidth + x) * RgbBytes] = y % 2 == 0 ? 254 : 0;
    }
  }
  for (auto [columns, rows] : {std::pair{160, 60}, std::pair{106, 40}, std::pair{32, 12}}) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    pc::TerminalCells cells(TrueColour(), columns, rows);
    const std::vector<bool> made = cells.Update(flat.data());
    EXPECT_TRUE(std::all_of(made.begin(), made.end(), [](bool m) { return m; }));
    for (int red : HalfCellReds(cells, columns, rows))
      EXPECT_NEAR(red, 200, 1);
    const std::vector<bool> again = cells.Update(flat.data());  // nothing changed: nothing made
    EXPECT_TRUE(std::none_of(again.begin(), again.end(), [](bool m) { return m; }));

    cells.Update(scanlines.data());
    const std::vector<int> reds = HalfCellReds(cells, columns, rows);
    // The top and bottom halves see the Screen's edge rows more: lit at the top, black at the
    // bottom.
    for (std::size_t half = 1; half + 1 < reds.size(); ++half)
      EXPECT_NEAR(reds[half], 127, 8) << "half cell " << half;
  }
}

}  // namespace
