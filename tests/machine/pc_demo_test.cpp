// Runs the demo program headless from key scripts and reads its report and captures.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "file_size_limit.h"
#include "images.h"
#include "run_program.h"

namespace {

using flowtest::RunProgram;

class PcDemoTest : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture object for each test, so MakeTempDir is called afresh each
  // time. The directory must be declared before the report path, whose initialiser uses it.
  std::string dir = flowtest::MakeTempDir();
  std::string report = dir + "/report.json";
};

// The demo polls once per frame and leaves its loop when a poll reads 81h, the release of Esc. The
// script releases Esc at frame 7, so seven frames are counted; the demo then takes one keystroke,
// sets text mode and exits with 0.
TEST_F(PcDemoTest, RunsFromAKeyScriptToItsExitAndReportsThePc) {
  const auto result = RunProgram(PC_DEMO_PATH, {{"FLOW_KEYS", "3:A B,5:+Esc,6:+Esc,7:-Esc"},
                                                {"FLOW_REPORT", report},
                                                {"FLOW_CAPTURE", dir},
                                                {"FLOW_CAPTURE_FRAMES", "2,7,last"}});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  const nlohmann::json r = flowtest::ReadJson(report);
  EXPECT_EQ(r["program"], "pc_demo");
  EXPECT_EQ(r["exit_code"], 0);
  EXPECT_EQ(r["frames"], 7);
  EXPECT_EQ(r["video_mode"], 3);
  EXPECT_EQ(r["port60"], 0x81);
  // A, B, Esc and its repeat went in; the exit took A.
  EXPECT_EQ(r["keyboard_buffer"], (std::vector<int>{0x3062, 0x011B, 0x011B}));
  ASSERT_EQ(r["palette"].size(), 256u);
  // The demo sets entry i to (i / 4, 0, 63 - i / 4), so entry 255 is (63, 0, 0).
  EXPECT_EQ(r["palette"][255], (std::vector<int>{63, 0, 0}));

  for (int frame : {2, 7}) {
    // The demo fills the Screen with the frame's number before it polls, so the picture of frame N
    // holds index N from the first pixel to the last.
    const auto image = flowtest::ReadIndexedPng(dir + "/pc_demo-" + std::to_string(frame) + ".png");
    EXPECT_EQ(image.pixels.front(), frame);
    EXPECT_EQ(image.pixels.back(), frame);
  }
  // The last capture is still the picture of frame 7, although the demo has switched to text mode
  // by the time it exits.
  EXPECT_EQ(flowtest::ReadIndexedPng(dir + "/pc_demo-last.png").pixels[0], 7);
  EXPECT_FALSE(std::filesystem::exists(dir + "/pc_demo-1.png"));
}

// The demo is entered with interrupts disabled and enables them first thing. The Esc of frame 0 is
// held until then, so the first poll already reads its release, and the final key read takes its
// keystroke, which leaves the buffer empty.
TEST_F(PcDemoTest, KeysPressedDuringStartUpArriveOnceInterruptsAreEnabled) {
  const auto result = RunProgram(PC_DEMO_PATH, {{"FLOW_KEYS", "0:Esc"}, {"FLOW_REPORT", report}});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const nlohmann::json r = flowtest::ReadJson(report);
  EXPECT_EQ(r["frames"], 1);
  EXPECT_TRUE(r["keyboard_buffer"].empty());
}

TEST_F(PcDemoTest, AWaitForAKeyTheScriptCannotGiveEndsWithCode3NamingTheScriptAsGiven) {
  // A wait for a keystroke, and Pause, which waits for a press.
  for (const char* keys : {"2:-Esc", "2:Pause"}) {
    const auto by_variable =
        RunProgram(PC_DEMO_PATH, {{"FLOW_KEYS", keys}, {"FLOW_REPORT", report}});
    EXPECT_EQ(by_variable.exit_code, 3) << keys;
    EXPECT_NE(by_variable.err.find("but FLOW_KEYS has no more"), std::string::npos)
        << by_variable.err;
    EXPECT_EQ(flowtest::ReadJson(report)["exit_code"], 3);
    const auto by_option =
        RunProgram(PC_DEMO_PATH, {}, std::chrono::seconds(60), {}, {std::string("--keys=") + keys});
    EXPECT_EQ(by_option.exit_code, 3) << keys;
    EXPECT_NE(by_option.err.find("but --keys has no more"), std::string::npos) << by_option.err;
  }
}

TEST_F(PcDemoTest, AScriptSpentWhileTheProgramRunsOnEndsWithCode3AtTheNextPoll) {
  // A key the program ignores, then none: the poll after the last keys is the end.
  const auto result = RunProgram(PC_DEMO_PATH, {{"FLOW_KEYS", "5:A"}, {"FLOW_REPORT", report}});
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(result.err,
            "pc_demo: the key script ended at frame 5 and the program had not ended; end the key "
            "script with a key that ends the program, such as \"Esc\"\n");
  const nlohmann::json r = flowtest::ReadJson(report);
  EXPECT_EQ(r["exit_code"], 3);
  EXPECT_EQ(r["frames"], 6);
}

TEST_F(PcDemoTest, AScriptSpentAtTheKeyThatEndsTheProgramIsNoFault) {
  // The Esc release read at the last entry's poll, then the exit's wait, served by what the
  // buffer holds or by the script's next entry: the program ends by itself.
  for (const char* keys : {"5:Esc", "0:Esc", "5:-Esc,6:A", "5:+Esc,6:-Esc,900:A"}) {
    const auto result = RunProgram(PC_DEMO_PATH, {{"FLOW_KEYS", keys}});
    EXPECT_EQ(result.exit_code, 0) << keys << ": " << result.err;
  }
}

// The demo stops polling at frame 2, so frame 900 is not reached by counting. The waiting key read
// gets the Enter anyway, and the frame count stays at 2.
TEST_F(PcDemoTest, AWaitingProgramGetsTheScriptsLaterKeys) {
  const auto result =
      RunProgram(PC_DEMO_PATH, {{"FLOW_KEYS", "2:-Esc,900:Enter"}, {"FLOW_REPORT", report}});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(flowtest::ReadJson(report)["frames"], 2);
}

TEST_F(PcDemoTest, ABadSettingEndsBeforeAnythingRunsWithCode2) {
  const auto result = RunProgram(PC_DEMO_PATH, {{"FLOW_SPEED", "fast"},
                                                {"FLOW_REPORT", report},
                                                {"FLOW_CAPTURE", dir},
                                                {"FLOW_KEYS", "1:Esc"}});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.err,
            "pc_demo: FLOW_SPEED must be a number of frames per second from 0.001 to 1000000, or "
            "max, not \"fast\"; see --help\n");
  // The report path lies in this directory too, so an empty directory shows that neither a report
  // nor a capture was written.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

// The demo itself asks for exit code 0; the failed report turns it into 4. The report would lie in
// the directory checked at the end, so a partly written file would be noticed.
TEST_F(PcDemoTest, AReportThatCannotBeWrittenIsSaidMakesTheExitCodeNonZeroAndLeavesNoFile) {
  const flowtest::FileSizeLimit full_disk(100);
  const auto result = RunProgram(PC_DEMO_PATH, {{"FLOW_KEYS", "3:Esc"}, {"FLOW_REPORT", report}});
  EXPECT_EQ(result.exit_code, 4);
  EXPECT_EQ(result.err, "pc_demo: cannot write \"" + report + "\": File too large\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

}  // namespace

namespace {

using namespace std::chrono_literals;

class PcDemoSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(PcDemoSignalTest, AStopSignalEndsTheProgramThroughItsOwnExit) {
  // The script's own Esc is 999 frames after the first, more than a day at this speed, so the Esc
  // that ends the demo has to come from the signal.
  const std::string dir = flowtest::MakeTempDir(), report = dir + "/report.json";
  // A frame every 100 s: the signal, sent once the first poll is captured, arrives while the
  // program waits for its second, and the run ends long before that poll would be due.
  const auto result = flowtest::RunProgram(PC_DEMO_PATH,
                                           {{"FLOW_SPEED", "0.01"},
                                            {"FLOW_KEYS", "1000:Esc"},
                                            {"FLOW_REPORT", report},
                                            {"FLOW_CAPTURE", dir},
                                            {"FLOW_CAPTURE_FRAMES", "1"}},
                                           20s, {{dir + "/pc_demo-1.png", GetParam()}});
  // Code 0 comes from the demo's own call of Exit; a process killed by the signal would not end
  // with it.
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const nlohmann::json r = flowtest::ReadJson(report);
  EXPECT_EQ(r["frames"], 3);  // the stop's Esc press at the second poll, its release at the third
  EXPECT_EQ(r["port60"], 0x81);
  EXPECT_EQ(r["video_mode"], 3);
  EXPECT_TRUE(r["keyboard_buffer"].empty());  // the exit took the Esc
}

INSTANTIATE_TEST_SUITE_P(SigintAndSigterm, PcDemoSignalTest, ::testing::Values(SIGINT, SIGTERM));

TEST(PcDemoSignal, ASecondStopSignalEndsTheRunAtOnce) {
  const std::string dir = flowtest::MakeTempDir();
  const auto result =
      flowtest::RunProgram(PC_DEMO_PATH,
                           {{"FLOW_SPEED", "0.01"},
                            {"FLOW_KEYS", "1000:Esc"},
                            {"FLOW_CAPTURE", dir},
                            {"FLOW_CAPTURE_FRAMES", "1"}},
                           20s, flowtest::TwoStopSignalsAtOnce(dir + "/pc_demo-1.png"));
  // An end by signal is reported as 128 plus its number, 130 for SIGINT and 143 for SIGTERM;
  // either of the two is accepted.
  EXPECT_TRUE(result.exit_code == 128 + SIGINT || result.exit_code == 128 + SIGTERM)
      << result.exit_code;
}

}  // namespace
