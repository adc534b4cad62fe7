// A long headless run in a narrow terminal: one progress line while it runs, cut to the width,
// then one line naming the files written, escaped; nothing of the progress left behind.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "run_program.h"
#include "tmux_pane.h"

namespace {

// 1400 frames at 350 a second: four seconds, long enough for the line to be shown.
const std::string LongRun =
    std::string(FLOW32_PATH) + " --video=headless --speed=350 --keys=1400:+Esc,1401:-Esc --record=";

TEST(ProgressLine, ALongHeadlessRunSaysHowFarItIsWithinTheWidthThenWhatItWrote) {
  const std::string dir = flowtest::MakeTempDir();
  // Named with a sequence that would set the terminal's title. The closing `sleep 60` waits for
  // nothing: it keeps the pane open for its last lines to be read, until the test ends tmux.
  const std::string gif = dir + "/\033]0;owned\a.gif";
  flowtest::TmuxPane pane(LongRun + flowtest::ShellQuote(gif) + "; echo exit=$?; sleep 60", 40, 10);
  const std::string running = pane.CaptureUntil(
      [](const std::string& text) { return text.find("flow32: frame ") != std::string::npos; });
  std::istringstream rows(running);
  for (std::string row; std::getline(rows, row);) {
    if (row.find("flow32: frame ") != std::string::npos) {
      EXPECT_EQ(row.size(), 39u) << running;
      EXPECT_TRUE(row.ends_with("...")) << running;
    }
  }
  EXPECT_NE(running.find("flow32: frame "), std::string::npos) << running;

  const std::string ended = pane.CaptureUntil(
      [](const std::string& text) { return text.find("exit=") != std::string::npos; });
  // No row of the progress line is left, and the name reaches the terminal escaped.
  EXPECT_EQ(ended.find("frame"), std::string::npos) << ended;
  EXPECT_EQ(pane.Format("#{pane_title}").find("owned"), std::string::npos);
  std::string shown;
  for (const char c : ended)
    shown += c == '\n' ? "" : std::string(1, c);
  EXPECT_NE(shown.find("flow32: wrote " + dir + "/\\x1b]0;owned\\x07.gifexit=0"), std::string::npos)
      << ended;
}

}  // namespace
