// Runs the built flow16 headless and checks what it leaves behind: exit code, report, captures.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "flow16/division_tables.h"
#include "flow16/frame_step.h"
#include "flow16/sparks.h"
#include "flow16/terrain.h"
#include "images.h"
#include "platform/machine/testing.h"
#include "platform/pc/pc.h"
#include "run_program.h"

namespace {

constexpr int GraphicsMode13h = 0x13;
constexpr int TextMode03h = 0x03;
constexpr int KeyAWord = 0x1E61;  // scan code 1Eh, character 'a'
constexpr int BlockBytes = 4592;

flowtest::RunResult RunFlow16(const flowtest::SettingList& settings) {
  return flowtest::RunProgram(FLOW16_PATH, settings);
}

// The Screen of the first main-loop pass, computed here in the program's order.
std::vector<uint8_t> ExpectedFirstFrame() {
  using namespace flow16;
  pc::testing::ResetMachine();
  AllocateTables = true;
  BuildTerrain();
  BuildDivisionTables(4);
  for (int frame = 1; frame <= 50; ++frame) {
    FrameStep();
  }
  BuildDivisionTables(-2);
  SetUpSparks();
  MoveSparks();
  StampFlickers();
  FrameStep();
  return std::vector<uint8_t>(pc::Screen(), pc::Screen() + pc::ScreenBytes);
}

void ExpectCellImage(const flowtest::IndexedImage& image, const std::string& name) {
  ASSERT_EQ(image.width, pc::ScreenWidth) << name;
  ASSERT_EQ(image.height, pc::ScreenHeight) << name;
  for (int y = 0; y < pc::ScreenHeight; ++y) {
    for (int x = 0; x < pc::ScreenWidth; x += 2) {
      const uint8_t left = image.pixels[y * pc::ScreenWidth + x];
      const uint8_t right = image.pixels[y * pc::ScreenWidth + x + 1];
      if (y % 2 == 1) {
        ASSERT_EQ(left | right, 0) << name << ": odd row " << y << " lit at x " << x;
      } else {
        ASSERT_EQ(left, right) << name << ": cell pixels differ at x " << x << ", y " << y;
      }
    }
  }
}

TEST(Flow16Run, KeyPressedDuringStartUpEndsTheRunAfterOnePass) {
  const std::string dir = flowtest::MakeTempDir();
  const flowtest::RunResult result = RunFlow16({{"FLOW_KEYS", "0:A"},
                                                {"FLOW_REPORT", dir + "/report.json"},
                                                {"FLOW_CAPTURE", dir},
                                                {"FLOW_CAPTURE_FRAMES", "1,last"}});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "");

  const nlohmann::json report = flowtest::ReadJson(dir + "/report.json");
  EXPECT_EQ(report["program"], "flow16");
  EXPECT_EQ(report["exit_code"], 0);
  EXPECT_EQ(report["frames"], 1);
  EXPECT_EQ(report["video_mode"], TextMode03h);
  EXPECT_EQ(report["keyboard_buffer"], nlohmann::json::array({KeyAWord}));

  const flowtest::IndexedImage first = flowtest::ReadIndexedPng(dir + "/flow16-1.png");
  const flowtest::IndexedImage last = flowtest::ReadIndexedPng(dir + "/flow16-last.png");
  ExpectCellImage(first, "frame 1");
  EXPECT_TRUE(first.pixels == ExpectedFirstFrame())
      << "frame 1 is not 50 warm-up frames and one pass";
  EXPECT_TRUE(last.pixels == first.pixels);
}

// The ramp as the shared rule gives it: h = i div 2, red h, green h - 32, blue h - 48, in 0..63.
TEST(Flow16Run, LoadsTheFirePalette) {
  const std::string dir = flowtest::MakeTempDir();
  const flowtest::RunResult result =
      RunFlow16({{"FLOW_KEYS", "0:A"}, {"FLOW_REPORT", dir + "/report.json"}});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const nlohmann::json palette = flowtest::ReadJson(dir + "/report.json")["palette"];
  ASSERT_EQ(palette.size(), 256u);
  for (int i = 0; i < 256; ++i) {
    const int h = i / 2;
    const nlohmann::json expected = {std::min(h, 63), std::clamp(h - 32, 0, 63),
                                     std::clamp(h - 48, 0, 63)};
    EXPECT_EQ(palette[i], expected) << "entry " << i;
  }
  EXPECT_EQ(palette[2], nlohmann::json({1, 0, 0}));
  EXPECT_EQ(palette[128], nlohmann::json({63, 32, 16}));
  EXPECT_EQ(palette[255], nlohmann::json({63, 63, 63}));
}

TEST(Flow16Run, EveryCaptureShowsCellsOnEvenRowsOnly) {
  const std::string dir = flowtest::MakeTempDir();
  const std::vector<std::string> frames = {"1", "2", "3", "60", "150", "299", "300", "last"};
  std::string list;
  for (const std::string& frame : frames) {
    list += (list.empty() ? "" : ",") + frame;
  }
  const flowtest::RunResult result = RunFlow16({{"FLOW_KEYS", "300:A"},
                                                {"FLOW_REPORT", dir + "/report.json"},
                                                {"FLOW_CAPTURE", dir},
                                                {"FLOW_CAPTURE_FRAMES", list}});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(flowtest::ReadJson(dir + "/report.json")["frames"], 300);
  for (const std::string& frame : frames) {
    ExpectCellImage(flowtest::ReadIndexedPng(dir + "/flow16-" + frame + ".png"), "frame " + frame);
  }
}

TEST(Flow16Run, TooLittleMemoryForTheTablesEndsWithRuntimeError203) {
  const std::regex error_line("Runtime error 203 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n");
  for (const int bytes : {0, 6 * BlockBytes - 1, 9 * BlockBytes - 1}) {
    const std::string dir = flowtest::MakeTempDir();
    const flowtest::RunResult result = RunFlow16({{"FLOW_MEMORY", std::to_string(bytes)},
                                                  {"FLOW_KEYS", "0:A"},
                                                  {"FLOW_REPORT", dir + "/report.json"}});
    EXPECT_EQ(result.exit_code, 203) << bytes << " bytes";
    EXPECT_TRUE(std::regex_match(result.out, error_line)) << bytes << " bytes: " << result.out;
    const nlohmann::json report = flowtest::ReadJson(dir + "/report.json");
    EXPECT_EQ(report["video_mode"], GraphicsMode13h) << bytes << " bytes";
    EXPECT_EQ(report["frames"], 0) << bytes << " bytes";
  }
}

TEST(Flow16Run, NineBlocksAreAllTheMemoryItNeeds) {
  const flowtest::RunResult result =
      RunFlow16({{"FLOW_MEMORY", std::to_string(9 * BlockBytes)}, {"FLOW_KEYS", "0:A"}});
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out, "");
}

TEST(Flow16Run, TenThousandPassesFinish) {
  const std::string dir = flowtest::MakeTempDir();
  const flowtest::RunResult result =
      RunFlow16({{"FLOW_KEYS", "10000:A"}, {"FLOW_REPORT", dir + "/report.json"}});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(flowtest::ReadJson(dir + "/report.json")["frames"], 10000);
}

}  // namespace
