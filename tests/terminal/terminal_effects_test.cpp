// Both effects watched in the terminal that started them: a tmux pane, in 256 colours and in
// true colour, ended by keys typed there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "images.h"
#include "pane_cells.h"
#include "run_program.h"
#include "shell_run.h"

namespace {

using flowtest::ShellRun;

constexpr int EnoughCells = 10;

struct Case {
  const char* colorterm;  // COLORTERM, empty for none: 256 colours
  std::vector<std::string> keys;
  std::vector<int> keyboard_buffer;  // the words left in the BIOS buffer at exit
};

// flow16 leaves every other row of the Screen black: a picture of fewer rows than the Screen's
// mixes them in, so its brightest colours show at a little over half their level.
bool IsHalfLitYellow(const flowtest::Rgb& c) {
  return flowtest::IsPaletteYellow({c.red * 2, c.green * 2, c.blue * 2});
}

void WatchAndEnd(const std::string& program, const std::string& name, const Case& c) {
  SCOPED_TRACE(name + (*c.colorterm ? " in true colour" : " in 256 colours") + ", typing " +
               c.keys.front());
  const std::string report = flowtest::MakeTempDir() + "/report.json";
  const ShellRun run(program, std::string(*c.colorterm ? "COLORTERM=" : "-u COLORTERM") +
                                  c.colorterm + " FLOW_VIDEO=terminal FLOW_REPORT=" + report);
  int reds = 0, yellows = 0;
  const std::string capture = run.pane().CaptureUntil([&](const std::string& text) {
    const flowtest::PaneCells cells = flowtest::ReadPane(text);
    reds = flowtest::CountColouredCells(cells, flowtest::IsPaletteRed);
    yellows = flowtest::CountColouredCells(
        cells, name == "flow16" ? IsHalfLitYellow : flowtest::IsPaletteYellow);
    return reds >= EnoughCells && yellows >= EnoughCells;
  });
  EXPECT_GE(reds, EnoughCells) << capture;
  EXPECT_GE(yellows, EnoughCells) << capture;
  EXPECT_NE(capture.find(*c.colorterm ? "8;2;" : "8;5;"), std::string::npos) << capture;

  run.pane().SendKeys(c.keys);
  ASSERT_TRUE(run.Finished());
  EXPECT_EQ(run.ExitCode(), 0);
  const nlohmann::json json = flowtest::ReadJson(report);
  EXPECT_EQ(json["program"], name);
  EXPECT_EQ(json["exit_code"], 0);
  EXPECT_EQ(json["video_mode"], 3);
  EXPECT_EQ(json["keyboard_buffer"], nlohmann::json(c.keyboard_buffer));
  EXPECT_TRUE(flowtest::ShellScreenIsBack(run, {flowtest::ShellScreenMarker, "exit=0"}));
}

TEST(TerminalEffects, Flow32ShowsItsColoursAndEndsOnEsc) {
  for (const Case& c : {Case{"", {"Escape"}, {}}, Case{"truecolor", {"Escape"}, {}}})
    WatchAndEnd(FLOW32_PATH, "flow32", c);
}

TEST(TerminalEffects, Flow16ShowsItsColoursAndEndsOnAnyKey) {
  constexpr int EscKeystroke = 0x011B, ShiftedQKeystroke = 0x1051, UpKeystroke = 0x4800;
  for (const Case& c :
       {Case{"", {"Escape"}, {EscKeystroke}}, Case{"truecolor", {"Q"}, {ShiftedQKeystroke}},
        Case{"", {"Up"}, {UpKeystroke}}})
    WatchAndEnd(FLOW16_PATH, "flow16", c);
}

TEST(TerminalEffects, RuntimeError203IsShownOnTheShellsScreen) {
  const ShellRun run(FLOW16_PATH, "FLOW_VIDEO=terminal FLOW_MEMORY=0");
  ASSERT_TRUE(run.Finished());
  EXPECT_EQ(run.ExitCode(), 203);
  EXPECT_TRUE(flowtest::ShellScreenIsBack(
      run, {flowtest::ShellScreenMarker, "Runtime error 203 at ", "exit=203"}));
}

}  // namespace
