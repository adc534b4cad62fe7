// Both effects in a 200x60 tmux pane, held by Pause at the same frame in 256 colours and in
// true colour: the dithered picture keeps the true-colour one's light block by block with no
// grey the palette lacks, the picture is as bright as the Screen's lit rows, and the last line
// says paused until the run resumes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "images.h"
#include "pane_cells.h"
#include "run_program.h"
#include "shell_run.h"

namespace {

using flowtest::PaneCells;
using flowtest::Rgb;

constexpr int Columns = 200, Rows = 60;
constexpr int HeldFrame = 300;
constexpr int BlockCells = 4;
constexpr double MostBlockDifference = 12;  // levels of 255, of luma
constexpr double MostGreyShare = 0.01;
constexpr double MostBrightnessDifference = 0.10;

std::string LastLine(const std::string& capture) {
  const PaneCells cells = flowtest::ReadPane(capture);
  std::string text;
  if (cells.size() == Rows) {
    for (const flowtest::PaneCell& cell : cells.back())
      text += cell.text;
  }
  return text;
}

bool SaysPaused(const std::string& capture) {
  return LastLine(capture).starts_with("paused");
}

// The picture's half cells, top down: the upper half block shows its foreground above its
// background, any other cell its background in both halves.
std::vector<std::vector<Rgb>> Halves(const PaneCells& cells, const flowtest::CellBox& box) {
  std::vector<std::vector<Rgb>> halves;
  for (int y = box.top; y < box.top + box.rows; ++y) {
    std::vector<Rgb> top, bottom;
    for (int x = box.left; x < box.left + box.columns; ++x) {
      const flowtest::PaneCell& cell = cells[y][x];
      const Rgb background = cell.background.value_or(Rgb{0, 0, 0});
      top.push_back(cell.text == "\u2580" ? cell.foreground.value_or(Rgb{0, 0, 0}) : background);
      bottom.push_back(background);
    }
    halves.push_back(top);
    halves.push_back(bottom);
  }
  return halves;
}

struct HeldRun {
  std::string capture_folder;
  std::unique_ptr<flowtest::ShellRun> run;
  std::string picture;  // the pane while Pause holds the program
};

HeldRun StartHeld(const std::string& program, const std::string& colorterm) {
  HeldRun held{flowtest::MakeTempDir(), nullptr, ""};
  held.run = std::make_unique<flowtest::ShellRun>(
      program,
      colorterm + " FLOW_VIDEO=terminal FLOW_KEYS=" + std::to_string(HeldFrame) +
          ":Pause FLOW_CAPTURE=" + held.capture_folder +
          " FLOW_CAPTURE_FRAMES=" + std::to_string(HeldFrame),
      Columns, Rows);
  return held;
}

double Luma(const Rgb& c) {
  return 0.2126 * c.red + 0.7152 * c.green + 0.0722 * c.blue;
}

double Brightness(const Rgb& c) {
  return (c.red + c.green + c.blue) / 3.0;
}

void CheckHeldPictures(const std::string& program) {
  SCOPED_TRACE(program);
  HeldRun dithered = StartHeld(program, "-u COLORTERM");
  HeldRun true_colour = StartHeld(program, "COLORTERM=truecolor");
  for (HeldRun* held : {&dithered, &true_colour}) {
    held->picture = held->run->pane().CaptureUntil(SaysPaused);
    ASSERT_TRUE(SaysPaused(held->picture)) << held->picture;
  }
  const PaneCells dithered_cells = flowtest::ReadPane(dithered.picture);
  const PaneCells true_cells = flowtest::ReadPane(true_colour.picture);
  const std::optional<flowtest::CellBox> box = flowtest::PaintedBox(true_cells);
  ASSERT_TRUE(box);
  ASSERT_EQ(flowtest::PaintedBox(dithered_cells), box);
  EXPECT_NE(dithered.picture.find("8;5;"), std::string::npos);
  EXPECT_NE(true_colour.picture.find("8;2;"), std::string::npos);

  // A key resumes the run, which Pause keeps from the program: the note goes, the picture
  // stays; the held frame's capture is whole once the run has ended.
  for (HeldRun* held : {&dithered, &true_colour}) {
    const flowtest::TmuxPane& pane = held->run->pane();
    pane.SendKeys({"Space"});
    const std::string resumed =
        pane.CaptureUntil([](const std::string& text) { return !SaysPaused(text); });
    EXPECT_FALSE(SaysPaused(resumed)) << resumed;
    EXPECT_EQ(flowtest::PaintedBox(flowtest::ReadPane(resumed)), box);
    pane.SendKeys({"Escape"});
    ASSERT_TRUE(held->run->Finished());
    EXPECT_EQ(held->run->ExitCode(), 0);
  }

  const flowtest::IndexedImage screen = flowtest::ReadIndexedPng(
      true_colour.capture_folder + "/" + program.substr(program.rfind('/') + 1) + "-" +
      std::to_string(HeldFrame) + ".png");
  std::set<std::array<int, 3>> palette;
  for (const auto& entry : screen.palette)
    palette.insert({entry[0], entry[1], entry[2]});

  const auto dithered_halves = Halves(dithered_cells, *box);
  const auto true_halves = Halves(true_cells, *box);
  // No grey the palette lacks.
  int grey_cells = 0;
  for (int y = 0; y < box->rows; ++y) {
    for (int x = 0; x < box->columns; ++x) {
      const auto foreign_grey = [&](const Rgb& c) {
        return c.red == c.green && c.green == c.blue && !palette.contains({c.red, c.green, c.blue});
      };
      if (foreign_grey(dithered_halves[2 * y][x]) || foreign_grey(dithered_halves[2 * y + 1][x]))
        ++grey_cells;
    }
  }
  EXPECT_LE(grey_cells, MostGreyShare * box->columns * box->rows);
  // Each 4x4 block of cells as light (luma) as in true colour; its hue is the palette's path's,
  // also where the true colour mixes black into the edges' halves.
  double most_difference = 0;
  for (int top = 0; top + BlockCells <= box->rows; top += BlockCells) {
    for (int left = 0; left + BlockCells <= box->columns; left += BlockCells) {
      double difference = 0;
      for (int y = 2 * top; y < 2 * (top + BlockCells); ++y) {
        for (int x = left; x < left + BlockCells; ++x)
          difference += Luma(dithered_halves[y][x]) - Luma(true_halves[y][x]);
      }
      most_difference =
          std::max(most_difference, std::abs(difference) / (2 * BlockCells * BlockCells));
    }
  }
  EXPECT_LE(most_difference, MostBlockDifference);
  // As bright as the Screen's lit rows: a row black from end to end is a gap between lines.
  double picture_light = 0;
  for (const auto& row : true_halves) {
    for (const Rgb& c : row)
      picture_light += Brightness(c) / (true_halves.size() * row.size());
  }
  double screen_light = 0;
  int lit_pixels = 0;
  for (int y = 0; y < screen.height; ++y) {
    const auto row = screen.pixels.begin() + y * screen.width;
    const auto level = [&](uint8_t index) {
      const auto& c = screen.palette[index];
      return (c[0] + c[1] + c[2]) / 3.0;
    };
    if (std::none_of(row, row + screen.width, [&](uint8_t index) { return level(index) > 0; }))
      continue;
    for (int x = 0; x < screen.width; ++x)
      screen_light += level(row[x]);
    lit_pixels += screen.width;
  }
  screen_light /= lit_pixels;
  EXPECT_NEAR(picture_light, screen_light, MostBrightnessDifference * screen_light);
}

TEST(TerminalLook, Flow32HeldByPauseIn256ColoursKeepsItsLightWithoutGreys) {
  CheckHeldPictures(FLOW32_PATH);
}

TEST(TerminalLook, Flow16HeldByPauseIn256ColoursKeepsItsLightWithoutGreys) {
  CheckHeldPictures(FLOW16_PATH);
}

}  // namespace
