#include "platform/terminal/terminal_cells.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/screen.h"

namespace {

constexpr int RgbBytes = 3;

// A Screen whose row y has red level `red(y)`, and nothing else.
template <typename RowRed>
std::vector<uint8_t> RedRows(RowRed red) {
  std::vector<uint8_t> rgb(base::ScreenBytes * RgbBytes, 0);
  for (int y = 0; y < base::ScreenHeight; ++y) {
    for (int x = 0; x < base::ScreenWidth; ++x)
      rgb[(y * base::ScreenWidth + x) * RgbBytes] = static_cast<uint8_t>(red(y));
  }
  return rgb;
}

std::vector<int> HalfReds(const host::terminal::TerminalCells& cells, int column, int rows) {
  std::vector<int> reds;
  for (int half = 0; half < 2 * rows; ++half)
    reds.push_back(cells.Half(column, half).red);
  return reds;
}

TEST(TerminalCells, EachHalfShowsTheLightOfTheLitRowsItCovers) {
  for (auto [columns, rows] : {std::pair{160, 60}, std::pair{106, 40}, std::pair{32, 12}}) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    host::terminal::TerminalCells cells(columns, rows);
    // A flat colour stays exactly as it is.
    cells.Update(RedRows([](int) { return 200; }).data());
    for (int red : HalfReds(cells, columns / 2, rows))
      EXPECT_EQ(red, 200);
    // Lit rows with black ones between: the black ones are gaps, the halves as bright as the
    // lit rows, with no stripes; but for the last, whose black row has no lit one below.
    cells.Update(RedRows([](int y) { return y % 2 == 0 ? 254 : 0; }).data());
    const std::vector<int> lit = HalfReds(cells, columns / 2, rows);
    for (std::size_t half = 0; half + 1 < lit.size(); ++half)
      EXPECT_EQ(lit[half], 254) << half;
    // Rows that all carry light are all seen: each half the mean of what it covers, so the
    // picture's light is the Screen's.
    cells.Update(RedRows([](int y) { return y % 2 == 0 ? 240 : 40; }).data());
    const std::vector<int> reds = HalfReds(cells, columns / 2, rows);
    EXPECT_NEAR(std::accumulate(reds.begin(), reds.end(), 0.0) / reds.size(), 140, 3);
  }
}

TEST(TerminalCells, BlackRowsThatAreNoGapCountAndAGapAloneShowsTheLinesBesideIt) {
  // Black edge rows, as flow32's: part of the picture, so the edge halves are darker.
  host::terminal::TerminalCells edges(160, 60);
  edges.Update(
      RedRows([](int y) { return y == 0 || y == base::ScreenHeight - 1 ? 0 : 240; }).data());
  EXPECT_LT(edges.Half(80, 0).red, 200);
  EXPECT_EQ(edges.Half(80, 1).red, 240);
  EXPECT_LT(edges.Half(80, 119).red, 200);
  // More halves than rows: a half within one gap shows the lit rows either side of it.
  host::terminal::TerminalCells tall(266, 150);
  tall.Update(RedRows([](int y) { return y % 2 == 0 ? 254 : 0; }).data());
  for (int half = 0; half < 297; ++half)  // the last row is black with no lit row below
    EXPECT_EQ(tall.Half(133, half).red, 254) << half;
}

TEST(TerminalCells, AHalfOverBlackRowsAloneIsBlackAndColumnsAreTheirOwn) {
  const int columns = 160, rows = 50;  // each half covers two rows, each cell two columns
  host::terminal::TerminalCells cells(columns, rows);
  std::vector<uint8_t> rgb(base::ScreenBytes * RgbBytes, 0);
  for (int y = 0; y < 100; ++y) {  // the top half of the Screen lit on its left side only
    for (int x = 0; x < 160; ++x)
      rgb[(y * base::ScreenWidth + x) * RgbBytes + 1] = 120;
  }
  cells.Update(rgb.data());
  EXPECT_EQ(cells.Half(0, 0), (host::terminal::Rgb8{0, 120, 0}));
  EXPECT_EQ(cells.Half(79, 49), (host::terminal::Rgb8{0, 120, 0}));
  EXPECT_EQ(cells.Half(80, 0),
            (host::terminal::Rgb8{0, 0, 0}));  // a lit row, dark where this cell is
  EXPECT_EQ(cells.Half(0, 50), (host::terminal::Rgb8{0, 0, 0}));  // rows black from end to end
}

}  // namespace
