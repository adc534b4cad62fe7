// FLOW_RECORD end to end: the demo program recorded headless, read back with giflib.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "gif_reading.h"
#include "images.h"
#include "run_program.h"

namespace {

using flowtest::RunProgram;

// Runs the demo program with a key script that fixes its last frame, then judges the run by its
// exit code, its error text and the GIF it leaves. The fixture builds the paths of the recording
// and the report from one scratch folder, so dir has to stay declared before them. Pictures are
// checked against PNG captures of the same run, delays against times worked out from the speed.
class RecordingTest : public ::testing::Test {
 protected:
  std::string dir = flowtest::MakeTempDir();
  std::string gif = dir + "/run.gif";
  std::string report = dir + "/report.json";
};

// FrameList(3) gives "1,2,3,last", and a count of 0 gives just "last".
std::string FrameList(int count) {
  std::string list;
  for (int frame = 1; frame <= count; ++frame)
    list += std::to_string(frame) + ",";
  return list + "last";
}

TEST_F(RecordingTest, AHeadlessRunHoldsEveryFrameAsCapturedSeventyToTheSecond) {
  const auto result = RunProgram(PC_DEMO_PATH, {{"FLOW_KEYS", "70:Esc"},
                                                {"FLOW_RECORD", gif},
                                                {"FLOW_CAPTURE", dir},
                                                {"FLOW_CAPTURE_FRAMES", FrameList(70)}});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const flowtest::DecodedGif decoded = flowtest::ReadGif(gif);
  ASSERT_EQ(decoded.frames.size(), 70u);
  EXPECT_TRUE(decoded.loops_forever);
  // Captures are numbered from 1 and decoded frames from 0, hence the n - 1. Delays come from
  // rounded start and end times, not from one rounded length: frames 1, 2 and 3 end at 1, 3 and 4
  // hundredths, so they last 1, 2 and 1.
  for (int n = 1; n <= 70; ++n) {
    const flowtest::GifFrame& frame = decoded.frames[n - 1];
    const flowtest::IndexedImage capture =
        flowtest::ReadIndexedPng(dir + "/pc_demo-" + std::to_string(n) + ".png");
    ASSERT_EQ(frame.indices, capture.pixels) << "frame " << n;
    ASSERT_EQ(frame.colours, capture.palette) << "frame " << n;
    // Frame n is shown from (n - 1) / 70 s to n / 70 s, in whole hundredths from the start.
    EXPECT_EQ(frame.delay_cs, std::lround(n * 100 / 70.0) - std::lround((n - 1) * 100 / 70.0))
        << "frame " << n;
  }
  // The rounded times cancel from frame to frame, which leaves the last end time, 70 * 100 / 70 =
  // 100, with no drift.
  EXPECT_EQ(decoded.TotalDelayCs(), 100);
}

TEST_F(RecordingTest, AHeadlessRunIsTimedAtFlowSpeed) {
  struct Case {
    std::string speed;
    int frames;
    std::size_t gif_frames;
    int delay_cs;  // of every frame
  };
  const std::vector<Case> cases = {
      {"25", 10, 10, 4},
      // Two frames to the hundredth now and then: the first of such a pair is never seen.
      {"140", 140, 100, 1},
  };
  for (const Case& c : cases) {
    const auto result = RunProgram(PC_DEMO_PATH, {{"FLOW_KEYS", std::to_string(c.frames) + ":Esc"},
                                                  {"FLOW_SPEED", c.speed},
                                                  {"FLOW_RECORD", gif}});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const flowtest::DecodedGif decoded = flowtest::ReadGif(gif);
    ASSERT_EQ(decoded.frames.size(), c.gif_frames) << "FLOW_SPEED=" << c.speed;
    for (const flowtest::GifFrame& frame : decoded.frames) {
      ASSERT_EQ(frame.delay_cs, c.delay_cs) << "FLOW_SPEED=" << c.speed;
    }
    // The length follows the frames that ran, not those kept: 10 * 100 / 25 = 40 and 140 * 100 /
    // 140 = 100.
    EXPECT_EQ(decoded.TotalDelayCs(), std::lround(c.frames * 100 / std::stod(c.speed)));
  }
}

TEST_F(RecordingTest, ARecordingPathThatCannotBeWrittenIsRejectedBeforeAnythingRuns) {
  // A missing folder, a name that does not end in .gif and a folder itself have to fail alike.
  for (const std::string& path : {std::string("/no/such/folder/run.gif"), dir + "/run.png", dir}) {
    const auto result = RunProgram(
        PC_DEMO_PATH, {{"FLOW_KEYS", "3:Esc"}, {"FLOW_RECORD", path}, {"FLOW_REPORT", report}});
    EXPECT_EQ(result.exit_code, 2) << path;
    EXPECT_TRUE(result.err.starts_with("pc_demo: FLOW_RECORD must be")) << result.err;
    EXPECT_FALSE(std::filesystem::exists(report)) << path;
  }
}

TEST_F(RecordingTest, ARecordingThatCannotBeWrittenAtTheEndIsSaidAndEndsWithCode4) {
  std::filesystem::create_symlink("/dev/full", gif);  // a disk that is full
  const auto result = RunProgram(
      PC_DEMO_PATH, {{"FLOW_KEYS", "3:Esc"}, {"FLOW_RECORD", gif}, {"FLOW_REPORT", report}});
  EXPECT_EQ(result.exit_code, 4);
  EXPECT_EQ(result.err, "pc_demo: cannot write " + gif + ": No space left on device\n");
  EXPECT_EQ(flowtest::ReadJson(report)["exit_code"], 4);
}

TEST_F(RecordingTest, ARunEndedByTheStandInStillLeavesACompleteRecording) {
  // The script only releases Esc and never presses it, so the run ends with code 3 instead of 0,
  // and both its frames must still be readable.
  const auto result = RunProgram(PC_DEMO_PATH, {{"FLOW_KEYS", "2:-Esc"}, {"FLOW_RECORD", gif}});
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(flowtest::ReadGif(gif).frames.size(), 2u);
}

}  // namespace
