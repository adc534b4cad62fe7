// Both effects watched in the terminal that started them: a tmux pane, in 256 colours and in
// true colour, ended by keys typed there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "images.h"
#include "pane_cells.h"
#include "run_program.h"
#include "shell_run.h"
#include "tmux_pane.h"
#include "wait_for.h"

namespace {

using flowtest::ShellRun;

constexpr int EnoughCells = 10;

struct Case {
  const char* colorterm;  // COLORTERM, empty for none: 256 colours
  std::vector<std::string> keys;
  std::vector<int> keyboard_buffer;  // the words left in the BIOS buffer at exit
};

// flow16 leaves every other row of the Screen black: a picture of fewer rows than the Screen's
// mixes them in, so its colours show at half their level.
flowtest::Rgb Doubled(const flowtest::Rgb& c) {
  return {c.red * 2, c.green * 2, c.blue * 2};
}
bool IsHalfLitRed(const flowtest::Rgb& c) {
  return flowtest::IsPaletteRed(Doubled(c));
}
bool IsHalfLitYellow(const flowtest::Rgb& c) {
  return flowtest::IsPaletteYellow(Doubled(c));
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
    const bool half_lit = name == "flow16";
    reds = flowtest::CountColouredCells(cells, half_lit ? IsHalfLitRed : flowtest::IsPaletteRed);
    yellows =
        flowtest::CountColouredCells(cells, half_lit ? IsHalfLitYellow : flowtest::IsPaletteYellow);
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

std::string ReadText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

bool ShowsPicture(const flowtest::TmuxPane& pane) {
  const std::string capture = pane.CaptureUntil([](const std::string& text) {
    return flowtest::CountColouredCells(flowtest::ReadPane(text), flowtest::IsPaletteRed) >=
           EnoughCells;
  });
  return flowtest::CountColouredCells(flowtest::ReadPane(capture), flowtest::IsPaletteRed) >=
         EnoughCells;
}

// The shell's prompt on the screen the program left, and the terminal no longer in the
// program's hands.
bool ShowsPrompt(const flowtest::TmuxPane& pane, const std::string& prompt) {
  const std::string capture = pane.CaptureUntil([&](const std::string& text) {
    return text.find(prompt) != std::string::npos && pane.Format("#{alternate_on}") == "0";
  });
  return capture.find(prompt) != std::string::npos && pane.Format("#{cursor_flag}") == "1";
}

TEST(TerminalEffects, CtrlZSuspendsFlow32AndFgResumesIt) {
  const std::string folder = flowtest::MakeTempDir();
  const std::string prompt = "prompt-" + std::to_string(getpid()) + "$ ";
  const flowtest::TmuxPane pane(
      "PS1=" + flowtest::ShellQuote(prompt) + " exec bash --norc --noprofile -i", 120, 40);
  ASSERT_TRUE(ShowsPrompt(pane, prompt));
  // Each its own command line: a stopped job ends the rest of its line in bash.
  pane.SendKeys({"stty -g > " + folder + "/before", "Enter"});
  pane.SendKeys({"env -u COLORTERM FLOW_VIDEO=terminal " + std::string(FLOW32_PATH), "Enter"});
  ASSERT_TRUE(ShowsPicture(pane));

  pane.SendKeys({"C-z"});
  EXPECT_TRUE(ShowsPrompt(pane, "Stopped")) << pane.Capture();

  pane.SendKeys({"fg", "Enter"});
  ASSERT_TRUE(ShowsPicture(pane)) << pane.Capture();
  EXPECT_EQ(pane.Format("#{alternate_on}#{cursor_flag}"), "10");

  pane.SendKeys({"Escape"});
  EXPECT_TRUE(ShowsPrompt(pane, prompt));
  // Renamed into place, so that the file is whole once it is there.
  pane.SendKeys({"echo $? > " + folder + "/exit; stty -g > " + folder + "/stty && mv " + folder +
                     "/stty " + folder + "/after",
                 "Enter"});
  ASSERT_TRUE(flowtest::WaitForFile(folder + "/after"));
  EXPECT_EQ(ReadText(folder + "/exit"), "0\n");
  EXPECT_EQ(ReadText(folder + "/after"), ReadText(folder + "/before"));
}

std::size_t Count(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

TEST(TerminalEffects, EveryPictureIsShownWhole) {
  constexpr std::string_view Begin = "\x1b[?2026h", End = "\x1b[?2026l";
  const std::string output = flowtest::MakeTempDir() + "/output";
  const ShellRun run(FLOW32_PATH, "FLOW_VIDEO=terminal");
  run.pane().CopyOutputTo(output);
  ASSERT_TRUE(ShowsPicture(run.pane()));
  // Ended once ten pictures have been copied, however long they take.
  EXPECT_TRUE(flowtest::WaitFor("ten pictures in the terminal's output",
                                [&] { return Count(ReadText(output), Begin) >= 10; }));
  run.pane().SendKeys({"Escape"});
  ASSERT_TRUE(run.Finished());

  // From the first picture copied on: pictures, each between a begin and an end, and nothing
  // between them.
  const std::string text = ReadText(output);
  std::size_t at = text.find(Begin);
  ASSERT_NE(at, std::string::npos);
  int pictures = 0;
  while (at != std::string::npos && text.compare(at, Begin.size(), Begin) == 0) {
    const std::size_t end = text.find(End, at);
    ASSERT_NE(end, std::string::npos) << "picture " << pictures << " has no end";
    EXPECT_EQ(text.substr(at + Begin.size(), end - at - Begin.size()).find(Begin),
              std::string::npos);
    ++pictures;
    at = end + End.size();
    const std::size_t next = text.find(Begin, at);
    if (next != std::string::npos) {
      EXPECT_EQ(next, at) << "bytes between pictures " << pictures << " and the next";
    }
    at = next;
  }
  EXPECT_GE(pictures, 10);
}

}  // namespace
