#include "platform/terminal/terminal_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "platform/base/screen.h"

namespace {

using host::terminal::CellArea;
using host::terminal::TerminalSize;

host::terminal::TerminalAbilities Terminal(std::vector<const char*> environment) {
  environment.push_back(nullptr);
  return host::terminal::DetectTerminal(const_cast<char**>(environment.data()), {}, "FLOW_VIDEO");
}

TEST(TerminalPicture, FitsTheDisplaysShapeCentredInTheTerminal) {
  const TerminalSize sizes[] = {
      {120, 40, 0, 0}, {80, 24, 0, 0},   {200, 30, 0, 0},
      {60, 60, 0, 0},  {100, 40, 9, 18}, {100, 40, 10, 10},
  };
  for (const TerminalSize& size : sizes) {
    for (auto [aspect, shape] : {std::pair{host::backend::Aspect::FourThree, 4.0 / 3.0},
                                 std::pair{host::backend::Aspect::Square, 320.0 / 200.0}}) {
      SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows) + " shape " +
                   std::to_string(shape));
      const CellArea area = host::terminal::FitPicture(size, aspect);
      const double cell_shape =
          size.cell_width_px > 0 ? double(size.cell_width_px) / size.cell_height_px : 0.5;
      // Within a cell of the shape, filling the terminal one way, and centred.
      EXPECT_NEAR(area.columns * cell_shape / area.rows, shape,
                  shape / std::min(area.columns, area.rows) * 1.5);
      EXPECT_TRUE(area.columns == size.columns || area.rows == size.rows);
      EXPECT_LE(area.columns, size.columns);
      EXPECT_LE(area.rows, size.rows);
      EXPECT_LE(std::abs(2 * area.left + area.columns - size.columns), 1);
      EXPECT_LE(std::abs(2 * area.top + area.rows - size.rows), 1);
    }
  }
}

// The cells an output moves the cursor to, as (column, row) from 0.
std::vector<std::pair<int, int>> CursorMoves(const std::string& out) {
  std::vector<std::pair<int, int>> moves;
  // The sequence gives the row first and counts from 1, hence the swapped groups and the
  // subtraction below. Other sequences, such as the clear ending in J, do not match.
  const std::regex move("\x1b\\[(\\d+);(\\d+)H");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), move); it != std::sregex_iterator();
       ++it)
    moves.emplace_back(std::stoi((*it)[2]) - 1, std::stoi((*it)[1]) - 1);
  return moves;
}

TEST(TerminalPicture, DrawsOnlyTheCellsThatChanged) {
  const host::terminal::TerminalAbilities terminal = Terminal({"TERM=xterm-256color"});
  host::terminal::TerminalPicture picture(terminal, {120, 40, 0, 0},
                                          host::backend::Aspect::FourThree);
  const CellArea area = picture.area();
  std::vector<uint8_t> screen(base::ScreenBytes, 1);
  base::DacPalette palette{};
  palette[1] = {63, 0, 0};
  palette[2] = {63, 63, 0};

  const std::string first = picture.Draw(screen.data(), palette);
  EXPECT_NE(first.find("\x1b[2J"), std::string::npos);  // the whole screen the first time
  EXPECT_EQ(picture.Draw(screen.data(), palette), "");

  // A 16x10 block in the top-left corner covers the first few cells only.
  const auto expect_only_corner_cells = [&](const std::string& out) {
    const auto moves = CursorMoves(out);
    EXPECT_FALSE(moves.empty());
    for (auto [column, row] : moves) {
      EXPECT_GE(column, area.left);
      EXPECT_LE(column, area.left + 16 * area.columns / base::ScreenWidth + 1);
      EXPECT_GE(row, area.top);
      EXPECT_LE(row, area.top + 10 * area.rows / base::ScreenHeight + 1);
    }
  };
  for (int y = 0; y < 10; ++y)
    std::fill_n(&screen[y * base::ScreenWidth], 16, 2);
  expect_only_corner_cells(picture.Draw(screen.data(), palette));

  // A new colour for an index on the Screen redraws; one for an index not on it does not, where
  // it leaves the palette's path (which the pens follow) as it was.
  palette[3] = {63, 63, 0};
  EXPECT_EQ(picture.Draw(screen.data(), palette), "");
  palette[2] = {0, 63, 0};
  expect_only_corner_cells(picture.Draw(screen.data(), palette));
}

TEST(TerminalPicture, ANoteStandsOnTheLastLineUntilItGoesAndWhatItCoveredIsDrawnAgain) {
  const host::terminal::TerminalAbilities terminal = Terminal({"TERM=xterm-256color"});
  // 80x30 cells of 1:2 are 4:3: the picture fills the terminal, last line and first column too.
  host::terminal::TerminalPicture picture(terminal, {80, 30, 0, 0},
                                          host::backend::Aspect::FourThree);
  ASSERT_EQ(picture.area(), (CellArea{0, 0, 80, 30}));
  std::vector<uint8_t> screen(base::ScreenBytes, 1);
  base::DacPalette palette{};
  palette[1] = {63, 32, 0};
  palette[2] = {0, 0, 63};
  picture.Draw(screen.data(), palette);

  const std::string shown = picture.Draw(screen.data(), palette, {"paused"});
  EXPECT_NE(shown.find("\x1b[30;1H\x1b[0mpaused"), std::string::npos) << shown;
  EXPECT_EQ(picture.Draw(screen.data(), palette, {"paused"}), "");
  // Drawn again over cells that change under it.
  std::fill(screen.end() - base::ScreenWidth, screen.end(), 2);
  const std::string over = picture.Draw(screen.data(), palette, {"paused"});
  EXPECT_GT(over.rfind("paused"), over.rfind("\x1b[30;1H")) << over;

  const std::string gone = picture.Draw(screen.data(), palette);
  EXPECT_EQ(gone.find("paused"), std::string::npos) << gone;
  const auto moves = CursorMoves(gone);
  EXPECT_EQ(std::count(moves.begin(), moves.end(), std::pair{0, 29}), 2) << gone;  // cleared, drawn
  EXPECT_NE(gone.find("\xe2\x96\x80"), std::string::npos) << gone;  // the picture's own cells
  EXPECT_EQ(picture.Draw(screen.data(), palette), "");
}

}  // namespace

TEST(TerminalPicture, TheCursorMarksTheHalfCellOfItsPixelAndTheLastLineIsCutToTheWidth) {
  const host::terminal::TerminalAbilities terminal =
      Terminal({"TERM=xterm-256color", "COLORTERM=truecolor"});
  host::terminal::TerminalPicture picture(terminal, {80, 30, 0, 0},
                                          host::backend::Aspect::FourThree);
  ASSERT_EQ(picture.area(), (CellArea{0, 0, 80, 30}));
  std::vector<uint8_t> screen(base::ScreenBytes, 1);
  base::DacPalette palette{};
  palette[1] = {16, 0, 0};  // dark: the cursor is white on it
  picture.Draw(screen.data(), palette);

  // Pixel (5, 0) is in cell column 1, the upper half of row 0; (5, 199) in the lower of row 29.
  const std::string top = picture.Draw(screen.data(), palette, {}, {{5, 0}});
  EXPECT_EQ(CursorMoves(top), (std::vector<std::pair<int, int>>{{1, 0}})) << top;
  EXPECT_NE(top.find("38;2;255;255;255"), std::string::npos) << top;
  const std::string bottom = picture.Draw(screen.data(), palette, {}, {{5, 199}});
  EXPECT_EQ(CursorMoves(bottom), (std::vector<std::pair<int, int>>{{1, 0}, {1, 29}})) << bottom;
  EXPECT_NE(bottom.find("48;2;255;255;255"), std::string::npos) << bottom;

  // Cut short of the last column, with the swatch where it is whole, without it where cut.
  const std::string long_text = "v 1   " + std::string(100, 'x');  // the swatch after "v 1 "
  const std::string swatched =
      picture.Draw(screen.data(), palette, {long_text, {{4, 2, {0, 0, 255}}}}, {{5, 199}});
  EXPECT_NE(swatched.find("v 1 \x1b[48;2;0;0;255m  \x1b[0m" + std::string(70, 'x') + "...\x1b"),
            std::string::npos)
      << swatched;
  const std::string cut =
      picture.Draw(screen.data(), palette, {long_text, {{77, 2, {0, 0, 255}}}}, {{5, 199}});
  EXPECT_EQ(cut.find("0;0;255"), std::string::npos) << cut;
}
