// Runs the built flow32 headless from key scripts and checks its report and captured frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "flow32/grid.h"
#include "golden_frame.h"
#include "images.h"
#include "run_program.h"
#include "tests/flow32/started_program.h"

namespace {

using flow32::CellCount;
using flow32::GridHeight;
using flow32::GridWidth;
using flow32test::IsBorder;

// Key codes as the BIOS keyboard buffer holds them, scan code in the high byte and ASCII in the
// low byte: 0x1E61 is scan code 0x1E with 'a'.
constexpr int EscKey = 0x011B;
constexpr int AKey = 0x1E61;
constexpr int BKey = 0x3062;
constexpr int CKey = 0x2E63;

class Flow32RunTest : public ::testing::Test {
 protected:
  // Runs flow32 to a normal end and returns its report.
  nlohmann::json Run(const std::string& keys, const std::string& capture_frames = "last") {
    // Removes the report of an earlier run, so that a run that writes none cannot pass on the old
    // one.
    std::filesystem::remove(report);
    const flowtest::RunResult result =
        flowtest::RunProgram(FLOW32_PATH, {{"FLOW_KEYS", keys},
                                           {"FLOW_REPORT", report},
                                           {"FLOW_CAPTURE", dir},
                                           {"FLOW_CAPTURE_FRAMES", capture_frames}});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    const nlohmann::json r = flowtest::ReadJson(report);
    EXPECT_EQ(r["program"], "flow32");
    EXPECT_EQ(r["exit_code"], 0);
    // Mode 3 is the 80 by 25 colour text mode, so the program has to leave graphics mode before it
    // ends.
    EXPECT_EQ(r["video_mode"], 3);
    return r;
  }

  // Returns one palette index per cell. The frame must be among those the latest run was told to
  // capture.
  std::vector<uint8_t> Capture(const std::string& frame) const {
    const flowtest::IndexedImage image =
        flowtest::ReadIndexedPng(dir + "/flow32-" + frame + ".png");
    EXPECT_EQ(image.width, GridWidth);
    EXPECT_EQ(image.height, GridHeight);
    return image.pixels;
  }

  static void ExpectBlackBorder(const std::vector<uint8_t>& pixels, const std::string& frame) {
    // The size comes first because the loop indexes by cell. A failed ASSERT leaves only this
    // helper, so the calling test goes on to its next frame.
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(CellCount));
    for (int cell = 0; cell < CellCount; ++cell) {
      if (IsBorder(cell)) {
        ASSERT_EQ(pixels[cell], 0) << "frame " << frame << ", cell " << cell;
      }
    }
  }

  std::string dir = flowtest::MakeTempDir();
  // Built from dir, which must therefore stay declared before it.
  std::string report = dir + "/report.json";
};

// One key script with the frame count it should end on. keys_left is what remains in the keyboard
// buffer once the exit has taken one key.
struct KeyCase {
  const char* name;
  const char* keys;
  int frames;
  std::vector<int> keys_left;  // oldest first
};

TEST_F(Flow32RunTest, EndsOnTheFirstFrameThatSeesEscReleased) {
  // The program ends only if the release of Esc is the last code on the port when a frame looks.
  // In the second case A follows the release in frame 3, so the run goes on to frame 6; the buffer
  // then holds Esc, A, Esc, and the exit takes the first. In the last case a release alone puts
  // nothing in the buffer, so the exit waits until Enter arrives.
  const KeyCase cases[] = {
      // The press and its repeats show 0x01 on the port.
      {"Esc held", "3:+Esc,4:+Esc,5:+Esc,9:-Esc", 9, {EscKey, EscKey}},
      {"another key pressed after the release", "3:Esc A,6:Esc", 6, {AKey, EscKey}},
      {"another key released after the release", "3:Esc -A,6:Esc", 6, {EscKey}},
      {"Esc during start-up", "0:Esc", 1, {}},
      {"the exit takes the oldest key", "0:A B C,2:Esc", 2, {BKey, CKey, EscKey}},
      {"the exit waits for a key", "2:-Esc,5:Enter", 2, {}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const nlohmann::json r = Run(c.keys);
    EXPECT_EQ(r["frames"], c.frames);
    EXPECT_EQ(r["keyboard_buffer"], c.keys_left);
  }
}

TEST_F(Flow32RunTest, LoadsTheRamp) {
  const nlohmann::json palette = Run("1:Esc")["palette"];
  ASSERT_EQ(palette.size(), 256u);
  struct Entry {
    int index, red, green, blue;
  };
  // The entries fit red = i / 2, green = (i - 64) / 2 and blue = (i - 96) / 2, each kept within 0
  // to 63. Entry 98 gives 49, 17, 1.
  for (const Entry& e :
       {Entry{0, 0, 0, 0}, Entry{1, 0, 0, 0}, Entry{64, 32, 0, 0}, Entry{66, 33, 1, 0},
        Entry{98, 49, 17, 1}, Entry{126, 63, 31, 15}, Entry{190, 63, 63, 47},
        Entry{221, 63, 63, 62}, Entry{222, 63, 63, 63}, Entry{255, 63, 63, 63}}) {
    EXPECT_EQ(palette[e.index], (std::vector<int>{e.red, e.green, e.blue})) << "entry " << e.index;
  }
}

TEST_F(Flow32RunTest, FirstTwoFramesRiseFromBlack) {
  Run("2:Esc", "1,2");
  const std::vector<uint8_t> frame1 = Capture("1");
  const std::vector<uint8_t> frame2 = Capture("2");
  // With bias 4 on black, a cell without lower neighbours gets 4 / 1 and one with a single lower
  // neighbour 4 / 2. The counts match the list sizes in the cell list tests.
  EXPECT_EQ(std::count(frame1.begin(), frame1.end(), 4), 49);   // code 0
  EXPECT_EQ(std::count(frame1.begin(), frame1.end(), 2), 387);  // one lower neighbour
  EXPECT_EQ(*std::max_element(frame1.begin(), frame1.end()), 4);
  for (int cell = 0; cell < CellCount; ++cell) {
    if (frame1[cell] == 4) {
      // Such a cell averages only itself, so it gains the whole bias again: (4 + 4) / 1 = 8.
      EXPECT_EQ(frame2[cell], 8) << "cell " << cell;
    }
  }

  flow32test::BuildStartedProgram();
  std::vector<uint8_t> expected1(CellCount, 0);
  std::vector<uint8_t> expected2(CellCount, 0);
  flow32test::ExpectedFrame(std::vector<uint8_t>(CellCount, 0).data(), expected1.data());
  // Worked out from the expected first frame, not the captured one, so an error in frame 1 cannot
  // slip into what frame 2 is compared with.
  flow32test::ExpectedFrame(expected1.data(), expected2.data());
  EXPECT_EQ(frame1, expected1);
  EXPECT_EQ(frame2, expected2);
}

struct GoldenFrame {
  const char* frame;
  const char* golden;  // in golden/, checked once by eye and against the closed formula
};

// A fault that builds up over the frames changes one of these; from frame 634 on the picture no
// longer changes.
TEST_F(Flow32RunTest, LaterFramesAreTheOnesCheckedOnce) {
  const GoldenFrame frames[] = {
      {"64", "flow32-64.png"},   {"200", "flow32-200.png"},  {"633", "flow32-633.png"},
      {"634", "flow32-634.png"}, {"1000", "flow32-634.png"},
  };
  Run("1000:Esc", "64,200,633,634,1000");
  for (const GoldenFrame& f : frames) {
    EXPECT_TRUE(flowtest::MatchesGoldenFrame(dir + "/flow32-" + f.frame + ".png",
                                             std::string(GOLDEN_DIR) + "/" + f.golden));
  }
}

TEST_F(Flow32RunTest, TenThousandFramesKeepABlackBorder) {
  EXPECT_EQ(Run("10000:Esc", "1,2,100,last")["frames"], 10000);
  for (const std::string frame : {"1", "2", "100", "last"}) {
    // Some interior cells take in a border neighbour, so a border cell that lit up would spread
    // into the picture.
    ExpectBlackBorder(Capture(frame), frame);
  }
}

}  // namespace

// --loop: soon after the picture has turned white and settled, the program starts again on a
// fresh PC, its first frame again the first of a fresh run; keys still end it.
TEST_F(Flow32RunTest, LoopStartsAgainFromAFreshPcWhenThePictureHasSettled) {
  const auto run = [&](const std::string& keys, const std::string& frames) {
    std::filesystem::remove(report);
    const flowtest::RunResult result =
        flowtest::RunProgram(FLOW32_PATH, {{"FLOW_LOOP", "yes"},
                                           {"FLOW_KEYS", keys},
                                           {"FLOW_REPORT", report},
                                           {"FLOW_CAPTURE", dir},
                                           {"FLOW_CAPTURE_FRAMES", frames}});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return flowtest::ReadJson(report);
  };
  const nlohmann::json looped = run("2000:+Esc,2001:-Esc", "last");
  EXPECT_EQ(looped["frames"], 2001);
  ASSERT_GE(looped["restarts"], 2);
  const std::vector<uint64_t> after = looped["restarted_after"];
  ASSERT_EQ(after.size(), looped["restarts"]);
  EXPECT_EQ(looped["restarted_by"][0], "settled");
  // Within a second of the picture's turning white (its 309th frame), not seconds later.
  EXPECT_GT(after[0], 309u);
  EXPECT_LT(after[0], 309u + 70);

  const std::string first = std::to_string(after[0] + 1);
  const std::string second = std::to_string(after[1] + 1);
  const std::string settled = std::to_string(after[0]);
  run("2000:+Esc,2001:-Esc", "1," + settled + "," + first + "," + second);
  EXPECT_EQ(Capture(first), Capture("1"));
  EXPECT_EQ(Capture(second), Capture("1"));
  EXPECT_NE(Capture(settled), Capture("1"));
  // Every cycle the same.
  EXPECT_EQ(after[1] - after[0], after[0]);

  // Esc held down where it would start again: the start waits, and the release ends the run.
  const nlohmann::json held =
      run(settled + ":+Esc," + std::to_string(after[0] + 2) + ":-Esc", "last");
  EXPECT_EQ(held["frames"], after[0] + 2);
  EXPECT_EQ(held["restarts"], 0);
}

TEST_F(Flow32RunTest, WithoutLoopTheScreenStaysStillAndNothingStartsAgain) {
  // The same keys as in the loop test, well past the frame where a restart would come, so only the
  // missing FLOW_LOOP explains the zero restarts.
  const nlohmann::json r = Run("2000:+Esc,2001:-Esc");
  EXPECT_EQ(r["frames"], 2001);
  EXPECT_EQ(r["restarts"], 0);
}
