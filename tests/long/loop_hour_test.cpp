// An hour of --loop headless (252,000 frames at 70 a second), every frame of it read back: a
// screensaver that is white most of the time, or one that never starts again, fails here.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "images.h"
#include "run_program.h"

namespace {

constexpr uint64_t HourFrames = 252000;
// Frames captured by one run: their list must fit in one variable of the environment.
constexpr uint64_t FramesPerRun = 12600;

// The mean of the pixels' red, green and blue, 1 for white.
double Brightness(const flowtest::IndexedImage& image) {
  uint64_t sum = 0;
  for (uint8_t pixel : image.pixels) {
    for (uint8_t level : image.palette.at(pixel))
      sum += level;
  }
  return static_cast<double>(sum) / (image.pixels.size() * 3 * 255);
}

TEST(LoopHour, Flow32IsWhiteAFifthOfTheTimeAtMostAndEachCycleStartsAsTheFirst) {
  const std::string dir = flowtest::MakeTempDir();
  const flowtest::SettingList hour = {{"FLOW_LOOP", "yes"},
                                      {"FLOW_KEYS", std::to_string(HourFrames) + ":Esc"},
                                      {"FLOW_REPORT", dir + "/report.json"}};
  const flowtest::RunResult result =
      flowtest::RunProgram(FLOW32_PATH, hour, std::chrono::seconds(600));
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const nlohmann::json report = flowtest::ReadJson(dir + "/report.json");
  ASSERT_EQ(report["frames"], HourFrames);
  const std::vector<uint64_t> restarted_after = report["restarted_after"];
  std::vector<bool> starts_a_cycle(HourFrames + 1, false);
  for (uint64_t frame : restarted_after)
    starts_a_cycle.at(frame + 1) = true;

  // The same hour again in slices, each run capturing every frame of its slice.
  uint64_t white = 0;
  flowtest::IndexedImage first;
  for (uint64_t from = 1; from <= HourFrames; from += FramesPerRun) {
    const uint64_t to = std::min(HourFrames, from + FramesPerRun - 1);
    std::string frames;
    for (uint64_t frame = from; frame <= to; ++frame)
      frames += (frames.empty() ? "" : ",") + std::to_string(frame);
    flowtest::SettingList slice = hour;
    slice.push_back({"FLOW_CAPTURE", dir});
    slice.push_back({"FLOW_CAPTURE_FRAMES", frames});
    ASSERT_EQ(flowtest::RunProgram(FLOW32_PATH, slice, std::chrono::seconds(600)).exit_code, 0);
    for (uint64_t frame = from; frame <= to; ++frame) {
      const std::string path = dir + "/flow32-" + std::to_string(frame) + ".png";
      const flowtest::IndexedImage image = flowtest::ReadIndexedPng(path);
      std::filesystem::remove(path);
      white += Brightness(image) > 0.9;
      if (frame == 1)
        first = image;
      if (starts_a_cycle[frame]) {
        EXPECT_EQ(image.pixels, first.pixels) << "frame " << frame;
        EXPECT_EQ(image.palette, first.palette) << "frame " << frame;
      }
    }
  }
  std::cout << "flow32: " << restarted_after.size() << " restarts, " << white << " of "
            << HourFrames << " frames above 90 % of white (" << 100.0 * white / HourFrames
            << " %)\n";
  EXPECT_LE(white * 5, HourFrames);
}

TEST(LoopHour, Flow16StartsAgainAtABoundOfTwoMinutes) {
  const std::string dir = flowtest::MakeTempDir();
  const flowtest::RunResult result =
      flowtest::RunProgram(FLOW16_PATH,
                           {{"FLOW_LOOP", "yes"},
                            {"FLOW_LOOP_BOUND", "120"},
                            {"FLOW_KEYS", std::to_string(HourFrames) + ":Enter"},
                            {"FLOW_REPORT", dir + "/report.json"}},
                           std::chrono::seconds(600));
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const nlohmann::json report = flowtest::ReadJson(dir + "/report.json");
  std::cout << "flow16: " << report["restarts"] << " restarts in an hour\n";
  EXPECT_GE(report["restarts"], 25);
  for (const auto& rule : report["restarted_by"])
    EXPECT_EQ(rule, "bound");
}

}  // namespace
