// The terminal back end end to end: a small program run from a shell in a tmux pane.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "gif_reading.h"
#include "images.h"
#include "pane_cells.h"
#include "platform/terminal/terminal_picture.h"
#include "run_program.h"
#include "shell_run.h"
#include "wait_for.h"

namespace {

using flowtest::CellBox;
using flowtest::ShellRun;

const std::string Program = PC_DEMO_PATH;

// Settings for a run whose terminal is killed under it. LeakSanitizer's check at exit stops the
// process with ptrace, which, once the terminal's session is gone, can wait for ever (seen: the
// process spinning, its tracer in waitpid).
#ifdef FLOW_SANITIZED
const std::string NoLeakCheck = "ASAN_OPTIONS=detect_leaks=0 ";
#else
const std::string NoLeakCheck;
#endif

// Where the picture of the whole Screen lies on a terminal of this size.
CellBox PictureBox(int columns, int rows) {
  const host::terminal::CellArea area =
      host::terminal::FitPicture({columns, rows, 0, 0}, host::backend::Aspect::FourThree);
  return {area.left, area.top, area.columns, area.rows};
}

// Waits until the pane shows the picture filling exactly `box`.
::testing::AssertionResult ShowsPicture(const ShellRun& run, const CellBox& box) {
  const std::string capture = run.pane().CaptureUntil([&](const std::string& text) {
    return flowtest::OnlyBoxPainted(flowtest::ReadPane(text), box);
  });
  if (flowtest::OnlyBoxPainted(flowtest::ReadPane(capture), box))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the picture does not fill just " << box.columns << "x"
                                       << box.rows << " at " << box.left << "," << box.top << ":\n"
                                       << capture;
}

TEST(TerminalRun, GivesTheTerminalBackOnEveryWayOut) {
  struct Case {
    const char* way_out;
    std::vector<std::string> keys;  // typed once the picture shows
    int signal_number;              // sent then, 0 for none
    int exit_code;
    std::vector<std::string> lines_between;  // between the marker and the exit line
  };
  const Case cases[] = {
      {"Esc", {"Escape"}, 0, 0, {}},
      {"Ctrl+C", {"C-c"}, 0, 0, {}},
      {"a second Ctrl+C", {"C-c", "C-c"}, 0, 128 + SIGINT, {}},
      {"SIGTERM", {}, SIGTERM, 0, {}},
      {"SIGHUP", {}, SIGHUP, 0, {}},
      {"a capture that cannot be written", {}, 0, 4, {"pc_demo: "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way_out);
    // The capture folder removed once the picture shows makes frame 300's capture fail during
    // the run.
    const std::string folder = flowtest::MakeTempDir();
    const std::string captures = flowtest::MakeTempDir();
    const bool late_failure = c.exit_code == 4;
    const ShellRun run(
        Program,
        "FLOW_VIDEO=terminal FLOW_REPORT=" + folder + "/report.json" +
            (late_failure ? " FLOW_CAPTURE=" + captures + " FLOW_CAPTURE_FRAMES=300" : ""));
    ASSERT_TRUE(ShowsPicture(run, PictureBox(120, 40)));
    if (late_failure)
      std::filesystem::remove_all(captures);
    if (!c.keys.empty())
      run.pane().SendKeys(c.keys);
    if (c.signal_number != 0)
      kill(run.ProgramPid(), c.signal_number);
    ASSERT_TRUE(run.Finished());
    EXPECT_EQ(run.ExitCode(), c.exit_code);
    std::vector<std::string> lines = {flowtest::ShellScreenMarker};
    lines.insert(lines.end(), c.lines_between.begin(), c.lines_between.end());
    lines.push_back("exit=" + std::to_string(c.exit_code));
    EXPECT_TRUE(flowtest::ShellScreenIsBack(run, lines));
  }
}

TEST(TerminalRun, RedrawsAtTheNewSizeAfterAResize) {
  const ShellRun run(Program, "FLOW_VIDEO=terminal");
  ASSERT_TRUE(ShowsPicture(run, PictureBox(120, 40)));
  for (auto [columns, rows] : {std::pair{80, 24}, std::pair{100, 50}, std::pair{150, 30}}) {
    run.pane().Resize(columns, rows);
    EXPECT_TRUE(ShowsPicture(run, PictureBox(columns, rows))) << columns << "x" << rows;
  }
  run.pane().SendKeys({"Escape"});
  ASSERT_TRUE(run.Finished());
  EXPECT_EQ(run.ExitCode(), 0);
}

// The terminal's modes as stty shows them, read from outside the program.
std::string ModesOf(const std::string& tty) {
  std::string modes;
  if (FILE* stty = popen(("stty -g -F " + tty).c_str(), "r")) {
    std::array<char, 512> buffer;
    while (fgets(buffer.data(), buffer.size(), stty) != nullptr)
      modes += buffer.data();
    pclose(stty);
  }
  return modes;
}

TEST(TerminalRun, ASuspendGivesTheTerminalBackAndTheResumeTakesItAgainWithAWholePicture) {
  const ShellRun run(Program, "FLOW_VIDEO=terminal FLOW_SPEED=5");
  ASSERT_TRUE(ShowsPicture(run, PictureBox(120, 40)));
  const std::string tty = run.pane().Format("#{pane_tty}");
  kill(run.ProgramPid(), SIGTSTP);
  EXPECT_TRUE(flowtest::WaitFor("the cursor, the main screen and wrapping back", [&] {
    return run.pane().Format("#{cursor_flag}#{alternate_on}#{wrap_flag}") == "101";
  }));
  EXPECT_EQ(ModesOf(tty), run.ModesBefore());

  // As fg does: the whole group the program stopped, its shell included.
  kill(-getpgid(run.ProgramPid()), SIGCONT);
  ASSERT_TRUE(ShowsPicture(run, PictureBox(120, 40)));
  EXPECT_NE(ModesOf(tty), run.ModesBefore());
  run.pane().SendKeys({"Escape"});  // reaches the program only in raw mode
  ASSERT_TRUE(run.Finished());
  EXPECT_EQ(run.ExitCode(), 0);
  EXPECT_TRUE(flowtest::ShellScreenIsBack(run, {flowtest::ShellScreenMarker, "exit=0"}));
}

// Pictures drawn in the waits between polls as much as at them; none that was not drawn.
TEST(TerminalRun, ARecordingHoldsEachPictureTheTerminalShowedAndNoOther) {
  const std::string dir = flowtest::MakeTempDir();
  const ShellRun run(FLOW32_PATH, "FLOW_VIDEO=terminal FLOW_KEYS=320:Esc FLOW_RECORD=" + dir +
                                      "/run.gif FLOW_REPORT=" + dir + "/report.json");
  ASSERT_TRUE(run.Finished());
  ASSERT_EQ(run.ExitCode(), 0);
  const nlohmann::json report = flowtest::ReadJson(dir + "/report.json");
  const int shown = report["pictures_shown"];
  // A terminal is drawn far less often than the 70 polls a second.
  EXPECT_LT(shown, report["frames"].get<int>());
  EXPECT_GT(shown, 0);
  const int recorded = flowtest::ReadGif(dir + "/run.gif").DistinctPictures();
  EXPECT_LE(recorded, shown);
  EXPECT_GE(recorded, shown * 9 / 10) << "pictures shown are missing from the recording";
}

// A parent without job control (sh -c) in an interactive shell: Ctrl+Z stops both, the shell
// gets the terminal back, and fg brings the picture back.
TEST(TerminalRun, CtrlZUnderAParentWithoutJobControlGivesTheShellBack) {
  const flowtest::TmuxPane pane("PS1='prompt$ ' exec bash --norc --noprofile -i", 120, 40);
  pane.CaptureUntil(
      [](const std::string& text) { return text.find("prompt$") != std::string::npos; });
  pane.SendKeys({"sh -c 'FLOW_VIDEO=terminal " + Program + "'", "Enter"});
  const CellBox box = PictureBox(120, 40);
  const auto shows_picture = [&](const std::string& text) {
    return flowtest::OnlyBoxPainted(flowtest::ReadPane(text), box);
  };
  ASSERT_TRUE(shows_picture(pane.CaptureUntil(shows_picture)));
  pane.SendKeys({"C-z"});
  const auto stopped = [](const std::string& text) {
    return text.find("Stopped") != std::string::npos;
  };
  ASSERT_TRUE(stopped(pane.CaptureUntil(stopped))) << pane.Capture();
  pane.SendKeys({"fg", "Enter"});
  ASSERT_TRUE(shows_picture(pane.CaptureUntil(shows_picture))) << pane.Capture();
  pane.SendKeys({"Escape"});
  pane.CaptureUntil([&](const std::string& text) { return !shows_picture(text); });
  pane.SendKeys({"echo ended-$?", "Enter"});
  const auto ended = [](const std::string& text) {
    return text.find("ended-0") != std::string::npos;
  };
  EXPECT_TRUE(ended(pane.CaptureUntil(ended))) << pane.Capture();
}

// The shell and the kernel each send SIGHUP when a terminal closes: one stop, with its outputs.
TEST(TerminalRun, AClosedTerminalIsOneStopThatWritesTheOutputs) {
  const struct {
    const char* how;
    bool kill_server;  // else two SIGHUPs at once
  } cases[] = {{"the terminal closed", true}, {"two SIGHUPs at once", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const std::string dir = flowtest::MakeTempDir();
    {
      const ShellRun run(FLOW32_PATH, NoLeakCheck + "FLOW_VIDEO=terminal FLOW_RECORD=" + dir +
                                          "/run.gif FLOW_REPORT=" + dir + "/report.json");
      ASSERT_TRUE(ShowsPicture(run, PictureBox(120, 40)));
      if (!c.kill_server) {
        kill(run.ProgramPid(), SIGHUP);
        kill(run.ProgramPid(), SIGHUP);
        ASSERT_TRUE(run.Finished());
        EXPECT_EQ(run.ExitCode(), 0);
      }
    }  // the tmux server ends, and with it the terminal
    // The report is the last thing a run writes.
    ASSERT_TRUE(flowtest::WaitForFile(dir + "/report.json"));
    EXPECT_EQ(flowtest::ReadJson(dir + "/report.json")["exit_code"], 0);
    EXPECT_GT(flowtest::ReadGif(dir + "/run.gif").frames.size(), 0u);
  }
}

// However the end of its terminal catches the program (at a frame, drawing, waiting for the
// next), it is gone within a second, its report written: every time.
TEST(TerminalRun, KillingTheTmuxServerEndsTheRunWithinASecondEveryTime) {
  constexpr int Tries = 10;
  constexpr int EndLimitMs = 1000;
  for (int i = 0; i < Tries; ++i) {
    SCOPED_TRACE("try " + std::to_string(i + 1));
    const std::string report = flowtest::MakeTempDir() + "/report.json";
    int process = -1;
    {
      const ShellRun run(FLOW16_PATH, NoLeakCheck + "FLOW_VIDEO=terminal FLOW_REPORT=" + report);
      ASSERT_TRUE(ShowsPicture(run, PictureBox(120, 40)));
      process = static_cast<int>(syscall(SYS_pidfd_open, run.ProgramPid(), 0));
      ASSERT_GE(process, 0);
    }  // the server is killed, and with it the terminal
    // The process's descriptor becomes readable when it has ended.
    pollfd ended{process, POLLIN, 0};
    EXPECT_EQ(poll(&ended, 1, EndLimitMs), 1) << "still running a second after the terminal went";
    close(process);
    ASSERT_TRUE(std::filesystem::exists(report));
    EXPECT_EQ(flowtest::ReadJson(report)["exit_code"], 0);
  }
}

// The line names the setting as it was given: the variable or the option.
TEST(TerminalRun, RefusesWhenStandardOutputIsNoTerminal) {
  const struct {
    flowtest::SettingList settings;
    std::vector<std::string> arguments;
    std::string name;
  } cases[] = {{{{"FLOW_VIDEO", "terminal"}}, {}, "FLOW_VIDEO"},
               {{{"FLOW_VIDEO", "window"}}, {"--video=terminal"}, "--video"}};
  for (const auto& c : cases) {
    const flowtest::RunResult result =
        flowtest::RunProgram(Program, c.settings, std::chrono::seconds(60), {}, c.arguments);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "pc_demo: " + c.name +
                              "=terminal needs standard output to be a terminal; run it in one, "
                              "or " +
                              c.name + "=headless runs without a display\n");
  }
}

}  // namespace
