// FLOW_VIDEO=auto started from a shell in a terminal: the window where there is a display, else
// the terminal.
#include <gtest/gtest.h>

#include <string>

#include "pane_cells.h"
#include "shell_run.h"
#include "virtual_display.h"

namespace {

using namespace std::chrono_literals;

TEST(AutoChoiceTest, FromATerminalWithADisplayTheWindowOpens) {
  // Declared before the run, so it is destroyed after it and the program never outlives its
  // display.
  flowtest::VirtualDisplay display;
  const flowtest::ShellRun run(PC_DEMO_PATH,
                               "-u WAYLAND_DISPLAY DISPLAY=" + display.name() + " FLOW_VIDEO=auto");
  const unsigned long window = display.WaitForWindow("pc_demo", 10s);
  ASSERT_NE(window, 0u) << run.pane().Capture();
  // With the window open, nothing may be painted in the pane as well.
  EXPECT_FALSE(flowtest::PaintedBox(flowtest::ReadPane(run.pane().Capture())).has_value());
  // The key goes to the focused window, so the focus is waited for first.
  ASSERT_TRUE(display.Xdotool("windowfocus --sync " + std::to_string(window) + " key Escape"));
  ASSERT_TRUE(run.Finished());
  EXPECT_EQ(run.ExitCode(), 0);
}

// A Wayland display that is named but cannot be reached (a session's leftover, say) leaves the X
// display's window.
TEST(AutoChoiceTest, AWaylandDisplayThatCannotBeReachedLeavesTheXDisplaysWindow) {
  flowtest::VirtualDisplay display;
  const flowtest::ShellRun run(
      PC_DEMO_PATH, "-u SDL_VIDEODRIVER WAYLAND_DISPLAY=wayland-gone DISPLAY=" + display.name() +
                        " FLOW_VIDEO=auto");
  const unsigned long window = display.WaitForWindow("pc_demo", 10s);
  ASSERT_NE(window, 0u) << run.pane().Capture();
  ASSERT_TRUE(display.Xdotool("windowfocus --sync " + std::to_string(window) + " key Escape"));
  ASSERT_TRUE(run.Finished());
  EXPECT_EQ(run.ExitCode(), 0);
}

TEST(AutoChoiceTest, FromATerminalWithoutADisplayTheTerminalShowsIt) {
  // Both variables are removed, or a display of the desktop running the test could be chosen.
  const flowtest::ShellRun run(PC_DEMO_PATH, "-u DISPLAY -u WAYLAND_DISPLAY FLOW_VIDEO=auto");
  const std::string capture = run.pane().CaptureUntil([](const std::string& text) {
    return flowtest::PaintedBox(flowtest::ReadPane(text)).has_value();
  });
  // Tested again because CaptureUntil also returns after its timeout.
  ASSERT_TRUE(flowtest::PaintedBox(flowtest::ReadPane(capture)).has_value()) << capture;
  run.pane().SendKeys({"Escape"});
  ASSERT_TRUE(run.Finished());
  EXPECT_EQ(run.ExitCode(), 0);
}

}  // namespace
