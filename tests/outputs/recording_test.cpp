// FLOW_RECORD end to end: the demo program recorded headless, read back with giflib.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>

#include "file_size_limit.h"
#include "gif_reading.h"
#include "images.h"
#include "run_program.h"

namespace {

using flowtest::RunProgram;

// GoogleTest makes a new fixture for each test. dir is declared first because gif and report are
// built from it. captures is a second folder, so a test that needs a capture can still check that
// dir holds nothing but its recording.
class RecordingTest : public ::testing::Test {
 protected:
  std::string dir = flowtest::MakeTempDir();
  std::string gif = dir + "/run.gif";
  std::string report = dir + "/report.json";
  std::string captures = flowtest::MakeTempDir();
};

// FrameList(3) gives "1,2,3,last", and a count of 0 gives just "last".
std::string FrameList(int count) {
  std::string list;
  for (int frame = 1; frame <= count; ++frame)
    list += std::to_string(frame) + ",";
  return list + "last";
}

TEST_F(RecordingTest, AHeadlessRunHoldsTheFrameShownAtEachTickAsCaptured) {
  const auto result = RunProgram(PC_DEMO_PATH, {{"FLOW_KEYS", "70:Esc"},
                                                {"FLOW_RECORD", gif},
                                                {"FLOW_CAPTURE", dir},
                                                {"FLOW_CAPTURE_FRAMES", FrameList(70)}});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const flowtest::DecodedGif decoded = flowtest::ReadGif(gif);
  // 70 frames a second, at 50 ticks a second.
  ASSERT_EQ(decoded.frames.size(), 50u);
  EXPECT_TRUE(decoded.loops_forever);
  for (int tick = 0; tick < 50; ++tick) {
    const flowtest::GifFrame& frame = decoded.frames[tick];
    // Frame n is shown from (n - 1) / 70 s; tick k is at k / 50 s.
    const int shown = tick * 7 / 5 + 1;
    const flowtest::IndexedImage capture =
        flowtest::ReadIndexedPng(dir + "/pc_demo-" + std::to_string(shown) + ".png");
    ASSERT_EQ(frame.picture, flowtest::Shown(capture.pixels, capture.palette)) << "tick " << tick;
    EXPECT_EQ(frame.delay_cs, 2) << "tick " << tick;
  }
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
      // At most 50 a second: the frame shown at each tick of 2 hundredths.
      {"140", 140, 50, 2},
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
    EXPECT_EQ(decoded.TotalDelayCs(), std::lround(c.frames * 100 / std::stod(c.speed)));
  }
}

TEST_F(RecordingTest, ARecordingPathThatCannotBeWrittenIsRejectedBeforeAnythingRuns) {
  for (const std::string& path : {std::string("/no/such/folder/run.gif"),
                                  std::string("/no/such/folder/run.mp4"), dir + "/run.png", dir}) {
    const auto result = RunProgram(
        PC_DEMO_PATH, {{"FLOW_KEYS", "3:Esc"}, {"FLOW_RECORD", path}, {"FLOW_REPORT", report}});
    EXPECT_EQ(result.exit_code, 2) << path;
    EXPECT_TRUE(result.err.starts_with("pc_demo: FLOW_RECORD must be")) << result.err;
    if (path.ends_with(".png")) {
      EXPECT_EQ(result.err,
                "pc_demo: FLOW_RECORD must be a file path ending in .gif, .webp, .mp4 or "
                ".webm, not \"" +
                    path + "\"; see --help\n");
    }
    EXPECT_FALSE(std::filesystem::exists(report)) << path;
  }
}

TEST_F(RecordingTest, ARecordingThatCannotBeWrittenIsSaidEndsWithCode4AndLeavesNoFile) {
  // Smaller than even the header and colour table of a GIF of one colour.
  const flowtest::FileSizeLimit full_disk(100);
  const auto result = RunProgram(PC_DEMO_PATH, {{"FLOW_KEYS", "3:Esc"}, {"FLOW_RECORD", gif}});
  // Code 4 tells a recording that failed while being written from one refused at the start, which
  // ends with 2.
  EXPECT_EQ(result.exit_code, 4);
  EXPECT_EQ(result.err, "pc_demo: cannot write \"" + gif + "\": File too large\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(RecordingTest, ARunThatEndsEarlyStillLeavesACompleteRecording) {
  struct Case {
    std::string program;
    flowtest::SettingList settings;
    int exit_code;
    std::size_t gif_frames;
  };
  const std::vector<Case> cases = {
      // Out of keys while waiting for one, after two frames.
      {PC_DEMO_PATH, {{"FLOW_KEYS", "2:-Esc"}}, 3, 2},
      // Run-time error 203 before the first frame: the Screen it ended with.
      {FLOW16_PATH, {{"FLOW_MEMORY", "0"}, {"FLOW_KEYS", "1:A"}}, 203, 1},
  };
  // Both cases write to the same path, so the second run has to replace the first recording. The
  // exit code is that of the run's own failure, and the file must decode all the same.
  for (const Case& c : cases) {
    flowtest::SettingList settings = c.settings;
    settings.emplace_back("FLOW_RECORD", gif);
    const auto result = RunProgram(c.program, settings);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.program << ": " << result.err;
    EXPECT_EQ(flowtest::ReadGif(gif).frames.size(), c.gif_frames) << c.program;
  }
}

TEST_F(RecordingTest, TheEffectsRecordedHeadlessAreTheirCapturedFrames) {
  constexpr int Frames = 150;
  for (const auto& [path, name] :
       {std::pair<std::string, std::string>{FLOW32_PATH, "flow32"}, {FLOW16_PATH, "flow16"}}) {
    const auto result = RunProgram(path, {{"FLOW_KEYS", std::to_string(Frames) + ":Esc"},
                                          {"FLOW_RECORD", gif},
                                          {"FLOW_CAPTURE", dir},
                                          {"FLOW_CAPTURE_FRAMES", FrameList(Frames)}});
    ASSERT_EQ(result.exit_code, 0) << name << ": " << result.err;
    const flowtest::DecodedGif decoded = flowtest::ReadGif(gif);
    // The run's 150 / 70 s in whole ticks of 2 hundredths.
    constexpr int Ticks = 108;
    EXPECT_EQ(decoded.TotalDelayCs(), 2 * Ticks) << name;
    for (int tick = 0; tick < Ticks; ++tick) {
      const int shown = tick * 7 / 5 + 1;
      const flowtest::IndexedImage capture =
          flowtest::ReadIndexedPng(dir + "/" + name + "-" + std::to_string(shown) + ".png");
      ASSERT_EQ(decoded.FrameAt(2 * tick).picture, flowtest::Shown(capture.pixels, capture.palette))
          << name << " tick " << tick;
    }
    // The border cells never change, so no frame after the first stores the whole Screen.
    for (std::size_t i = 1; i < decoded.frames.size(); ++i) {
      ASSERT_LT(decoded.frames[i].width * decoded.frames[i].height, 320 * 200) << name << " " << i;
    }
  }
}

TEST_F(RecordingTest, AStopSignalEndsTheWaitForASlowPollAtOnceKeepingTheOutputs) {
  // The second poll is due 100 s after the first, five times the run's limit.
  const auto result = RunProgram(PC_DEMO_PATH,
                                 {{"FLOW_SPEED", "0.01"},
                                  {"FLOW_KEYS", "1000:Esc"},
                                  {"FLOW_REPORT", report},
                                  {"FLOW_RECORD", gif},
                                  {"FLOW_CAPTURE", captures},
                                  {"FLOW_CAPTURE_FRAMES", "1"}},
                                 std::chrono::seconds(20), {{captures + "/pc_demo-1.png", SIGINT}});
  // Code 0 and not 128 + SIGINT: a single signal ends the run in the ordinary way, with its report
  // and recording written, whereas two make it end with a signal's code, as the next test expects.
  ASSERT_EQ(result.exit_code, 0) << result.err;
  // The stop's Esc press comes at the second poll, its release at the third.
  EXPECT_EQ(flowtest::ReadJson(report)["frames"], 3);
  EXPECT_EQ(flowtest::ReadGif(gif).frames.size(), 3u);
}

TEST_F(RecordingTest, ASecondStopSignalLeavesTheFramesSoFarAsAValidGif) {
  const auto result = RunProgram(PC_DEMO_PATH,
                                 {{"FLOW_SPEED", "20"},
                                  {"FLOW_KEYS", "1000:Esc"},
                                  {"FLOW_RECORD", gif},
                                  {"FLOW_CAPTURE", captures},
                                  {"FLOW_CAPTURE_FRAMES", "7"}},
                                 std::chrono::seconds(20),
                                 flowtest::TwoStopSignalsAtOnce(captures + "/pc_demo-7.png"));
  // The two signals are sent together and either may be the one that ends the program, so both
  // codes are accepted, 130 and 143.
  EXPECT_TRUE(result.exit_code == 128 + SIGINT || result.exit_code == 128 + SIGTERM)
      << result.exit_code;
  const flowtest::DecodedGif decoded = flowtest::ReadGif(gif);
  // Seven frames or more were counted; all but the one still being shown are written.
  EXPECT_GE(decoded.frames.size(), 5u);
  // Frame N shows index N, which pc_demo's DAC holds as (N / 4, 0, 63 - N / 4).
  for (std::size_t n = 0; n < decoded.frames.size(); ++n) {
    // Scales 0 to 63 up to 0 to 255, rounded to the nearest. Adding 31, just under half of 63,
    // makes 32 give 8191 / 63 = 130, where the bare quotient of 129.52 would be cut to 129.
    const auto level = [](std::size_t six_bit) {
      return static_cast<uint8_t>((six_bit * 255 + 31) / 63);
    };
    // The first pixel stands for the whole frame. n counts from 0 and frames from 1, hence n + 1:
    // frame 5 has the DAC levels (1, 0, 62), shown as (4, 0, 251).
    EXPECT_EQ(decoded.frames[n].picture.front(),
              (flowtest::Colour{level((n + 1) / 4), 0, level(63 - (n + 1) / 4)}))
        << "frame " << n + 1;
  }
  // The one entry is the GIF itself, as the captures went to the other folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "a temporary left";
}

}  // namespace
