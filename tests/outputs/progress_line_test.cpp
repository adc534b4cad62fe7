// A long headless run in a terminal: one progress line while it runs, then one line naming the
// files written; nothing of it where standard error is no terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "run_program.h"
#include "tmux_pane.h"

namespace {

std::string Contents(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// 1400 frames at 350 a second: four seconds, long enough for the line to be shown.
const std::string LongRun =
    std::string(FLOW32_PATH) + " --video=headless --speed=350 --keys=1400:+Esc,1401:-Esc --record=";

TEST(ProgressLine, ALongHeadlessRunSaysHowFarItIsThenWhatItWrote) {
  const std::string dir = flowtest::MakeTempDir();
  const std::string gif = dir + "/run.gif";
  const std::string report = dir + "/report.json";
  flowtest::TmuxPane pane(LongRun + flowtest::ShellQuote(gif) + " --report=" +
                              flowtest::ShellQuote(report) + "; echo exit=$?; sleep 60",
                          200, 10);
  const std::string running = pane.CaptureUntil(
      [](const std::string& text) { return text.find("flow32: frame ") != std::string::npos; });
  EXPECT_NE(running.find(" of 1401, "), std::string::npos) << running;
  EXPECT_NE(running.find(" frames a second, " + gif + " "), std::string::npos) << running;
  EXPECT_NE(running.find(" MB so far"), std::string::npos) << running;

  const std::string ended = pane.CaptureUntil(
      [](const std::string& text) { return text.find("exit=") != std::string::npos; });
  EXPECT_EQ(ended.find("flow32: frame "), std::string::npos) << ended;  // the line gave way
  EXPECT_NE(ended.find("flow32: wrote " + gif + ", " + report + "\nexit=0"), std::string::npos)
      << ended;
}

TEST(ProgressLine, NothingIsSaidWhereStandardErrorIsNoTerminal) {
  const std::string dir = flowtest::MakeTempDir();
  const std::string err = dir + "/err.txt";
  flowtest::TmuxPane pane(LongRun + flowtest::ShellQuote(dir + "/run.gif") + " 2>" +
                              flowtest::ShellQuote(err) + "; echo exit=$?; sleep 60",
                          200, 10);
  const std::string ended = pane.CaptureUntil(
      [](const std::string& text) { return text.find("exit=") != std::string::npos; });
  EXPECT_NE(ended.find("exit=0"), std::string::npos) << ended;
  EXPECT_EQ(Contents(err), "");
  EXPECT_EQ(ended.find("flow32:"), std::string::npos) << ended;
}

}  // namespace
