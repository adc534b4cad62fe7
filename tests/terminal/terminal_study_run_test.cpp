// Study mode in a tmux pane, driven by the keys a person types: each frame reached by a key is
// the picture a run held at that frame from its start draws, its last line included, and the
// inspector's numbers for the pixel under the cursor are the program's own at that frame. No key
// typed while studying reaches the program, which flow16 would end on.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "flow32/flow32.h"
#include "pane_cells.h"
#include "platform/terminal/terminal_picture.h"
#include "shell_run.h"
#include "tests/machine/poll_board.h"
#include "wait_for.h"

namespace {

using flowtest::PaneCells;
using flowtest::ShellRun;

constexpr int Columns = 200, Rows = 50;  // wide enough for the whole inspector line
// The cursor's keys: the first shows it at the Screen's middle, then one right, ten down.
const std::vector<std::string> CursorKeys = {"M-Right", "M-Right", "M-S-Down"};
constexpr host::terminal::ScreenPixel CursorPixel{161, 110};

std::string LastLine(const std::string& capture) {
  const PaneCells cells = flowtest::ReadPane(capture);
  std::string text;
  if (!cells.empty()) {
    for (const flowtest::PaneCell& cell : cells.back())
      text += cell.text;
  }
  return text;
}

std::string FrameLine(uint64_t frame) {
  return "frame " + std::to_string(frame) + " (study)  ";
}

std::unique_ptr<ShellRun> Start(const std::string& program, const std::string& settings) {
  return std::make_unique<ShellRun>(program, "-u COLORTERM FLOW_VIDEO=terminal " + settings,
                                    Columns, Rows);
}

// Waits until the pane's last line begins as `start`; the capture then.
std::string ShowsLine(const ShellRun& run, const std::string& start) {
  return run.pane().CaptureUntil(
      [&](const std::string& capture) { return LastLine(capture).starts_with(start); });
}

// A run held at `frame` from its start, with the cursor where the test's keys put it.
std::unique_ptr<ShellRun> HeldFromTheStart(const std::string& program, uint64_t frame,
                                           bool cursor) {
  std::unique_ptr<ShellRun> run = Start(program, "FLOW_STUDY=" + std::to_string(frame));
  static_cast<void>(ShowsLine(*run, FrameLine(frame)));
  if (cursor)
    run->pane().SendKeys(CursorKeys);
  return run;
}

std::string ColourName(const std::optional<flowtest::Rgb>& colour) {
  return colour ? std::to_string(colour->red) + "," + std::to_string(colour->green) + "," +
                      std::to_string(colour->blue)
                : "default";
}

// What a person sees of the pane: each cell's upper half block as its two colours (one when they
// are alike), a space as its background, any other character with its colours.
std::vector<std::string> Seen(const std::string& capture) {
  std::vector<std::string> seen;
  for (const auto& row : flowtest::ReadPane(capture)) {
    for (const flowtest::PaneCell& cell : row) {
      const bool half_block = cell.text == "\u2580";
      if (cell.text == " " || (half_block && cell.foreground == cell.background))
        seen.push_back(ColourName(cell.background));
      else if (half_block)
        seen.push_back(ColourName(cell.foreground) + "/" + ColourName(cell.background));
      else
        seen.push_back(cell.text + " " + ColourName(cell.foreground) + " on " +
                       ColourName(cell.background));
    }
  }
  return seen;
}

// Waits until both panes look the same, and that the one the keys moved holds `frame`.
::testing::AssertionResult ShowSamePicture(const ShellRun& keyed, const ShellRun& held,
                                           uint64_t frame) {
  std::string held_capture;
  const std::string keyed_capture = keyed.pane().CaptureUntil([&](const std::string& capture) {
    held_capture = held.pane().Capture();
    return LastLine(capture).starts_with(FrameLine(frame)) && Seen(capture) == Seen(held_capture);
  });
  if (LastLine(keyed_capture).starts_with(FrameLine(frame)) &&
      Seen(keyed_capture) == Seen(held_capture))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "frame " << frame << " reached by keys:\n"
                                       << keyed_capture << "\nheld from the start:\n"
                                       << held_capture;
}

// What the last line should say of the cursor's pixel at `frame`, from flow32's own state.
std::string ExpectedInspection(uint64_t frame) {
  std::string expected;
  flowtest::PollBoard board;
  board.Run(flow32::Flow32Program, [&](uint64_t at) {
    if (at < frame)
      return true;
    const auto [x, y] = CursorPixel;
    const pc::CellInspection cell = *flow32::Flow32Program.inspect(x, y);
    const uint8_t value = board.devices().video.screen()[y * base::ScreenWidth + x];
    const base::DacEntry dac = board.devices().dac.palette()[value];
    std::string mark, read;
    for (int bit = 0; bit < 8; ++bit) {
      const bool counts = (cell.code & (0x80 >> bit)) != 0;
      mark += std::string(bit == 4 ? "o" : "") + (counts ? "#" : ".") +
              (bit == 2 || bit == 4 ? "/" : "");
      if (counts)
        read += (read.empty() ? "" : "+") + std::to_string(cell.neighbours[bit]);
    }
    expected = "cell " + std::to_string(x) + "," + std::to_string(y) + " #" +
               std::to_string(cell.index) + " v " + std::to_string(value) + "     (" +
               std::to_string(cell.own) + "+" + std::to_string(cell.sum) + "+" +
               std::to_string(cell.bias) + ")/" + std::to_string(cell.n + 1) + "=" +
               std::to_string(value) + "  n " + std::to_string(std::popcount(cell.code)) + " " +
               mark + "  read " + read + "=" + std::to_string(cell.sum) + "  DAC " +
               std::to_string(dac.red) + "," + std::to_string(dac.green) + "," +
               std::to_string(dac.blue);
    return false;
  });
  return expected;
}

// The pane's cell that shows the cursor's pixel, as its half: black or white, whichever is
// further from the picture there.
std::optional<flowtest::Rgb> CursorHalf(const std::string& capture) {
  const host::terminal::CellArea area =
      host::terminal::FitPicture({Columns, Rows, 0, 0}, host::backend::Aspect::FourThree);
  const int column = area.left + CursorPixel.x * area.columns / base::ScreenWidth;
  const int half = CursorPixel.y * 2 * area.rows / base::ScreenHeight;
  const PaneCells cells = flowtest::ReadPane(capture);
  const flowtest::PaneCell& cell = cells.at(area.top + half / 2).at(column);
  return half % 2 == 0 ? cell.foreground : cell.background;
}

TEST(TerminalStudyRun, Flow32StepsAndSeeksToTheFramesHeldFromTheStartAndInspectsAPixel) {
  const std::string program = FLOW32_PATH;
  // Started at once, so that they come up while the keyed run is driven.
  struct Step {
    std::vector<std::string> keys;
    uint64_t frame;
    std::unique_ptr<ShellRun> held;
  };
  std::vector<Step> steps;
  steps.push_back({{"Left"}, 149, HeldFromTheStart(program, 149, true)});
  steps.push_back({{"S-Right"}, 159, HeldFromTheStart(program, 159, true)});
  steps.push_back({{"g", "6", "3", "3", "Enter"}, 633, HeldFromTheStart(program, 633, true)});
  steps.push_back({{"PPage"}, 563, HeldFromTheStart(program, 563, true)});
  steps.push_back({{"Home"}, 1, HeldFromTheStart(program, 1, true)});

  const std::unique_ptr<ShellRun> keyed = Start(program, "FLOW_STUDY=150");
  const std::string hint = ShowsLine(*keyed, FrameLine(150) + "Alt+arrows: inspect a pixel");
  EXPECT_TRUE(LastLine(hint).starts_with(FrameLine(150) + "Alt+arrows")) << hint;
  keyed->pane().SendKeys(CursorKeys);
  const std::string inspected = ShowsLine(*keyed, FrameLine(150) + "cell 161,110");
  EXPECT_TRUE(LastLine(inspected).starts_with(FrameLine(150) + ExpectedInspection(150)))
      << LastLine(inspected);
  const std::optional<flowtest::Rgb> cursor = CursorHalf(inspected);
  EXPECT_TRUE(cursor == flowtest::Rgb(0, 0, 0) || cursor == flowtest::Rgb(255, 255, 255))
      << inspected;

  for (const Step& step : steps) {
    SCOPED_TRACE("to frame " + std::to_string(step.frame));
    keyed->pane().SendKeys(step.keys);
    EXPECT_TRUE(ShowSamePicture(*keyed, *step.held, step.frame));
  }

  keyed->pane().SendKeys({"F2"});  // leaves study mode; the program runs on to its Esc
  EXPECT_TRUE(flowtest::WaitFor("the last line to go", [&] {
    return LastLine(keyed->pane().Capture()).find("study") == std::string::npos;
  }));
  keyed->pane().SendKeys({"Escape"});
  ASSERT_TRUE(keyed->Finished());
  EXPECT_EQ(keyed->ExitCode(), 0);
}

TEST(TerminalStudyRun, Flow16StudiedFromF2TakesNoKeyOfItsOwnAndStepsBackExactly) {
  const std::string program = FLOW16_PATH;
  const std::unique_ptr<ShellRun> held = HeldFromTheStart(program, 1999, false);
  const std::unique_ptr<ShellRun> keyed = Start(program, "FLOW_STUDY=2000");
  static_cast<void>(ShowsLine(*keyed, FrameLine(2000)));
  keyed->pane().SendKeys({"Left"});
  EXPECT_TRUE(ShowSamePicture(*keyed, *held, 1999));

  // Run as a person would, then studied: none of these keys ends flow16, which any key ends.
  const std::unique_ptr<ShellRun> run = Start(program, "");
  run->pane().SendKeys({"F2"});
  const std::string studied = ShowsLine(*run, "frame ");
  const std::string line = LastLine(studied);
  std::smatch frame;
  ASSERT_TRUE(std::regex_search(line, frame, std::regex("^frame (\\d+) \\(study\\)"))) << studied;
  const uint64_t at = std::stoull(frame[1]);
  run->pane().SendKeys({"a", "Right", "M-Left", "Tab", "]", "S-Right"});
  static_cast<void>(ShowsLine(*run, FrameLine(at + 11)));
  EXPECT_TRUE(LastLine(run->pane().Capture()).starts_with(FrameLine(at + 11)))
      << run->pane().Capture();
  run->pane().SendKeys({"Escape"});  // leaves study mode: the program runs on
  EXPECT_TRUE(flowtest::WaitFor("the last line to go", [&] {
    return LastLine(run->pane().Capture()).find("study") == std::string::npos;
  }));
  run->pane().SendKeys({"a"});
  ASSERT_TRUE(run->Finished());
  EXPECT_EQ(run->ExitCode(), 0);
}

}  // namespace
