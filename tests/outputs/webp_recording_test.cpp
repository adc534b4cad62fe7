// FLOW_RECORD=*.webp: the writer on its own, and a minute of flow16 recorded headless as a WebP and
// as a GIF, each read back as a player would and held against the captures of its frames.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "file_size_limit.h"
#include "gif_reading.h"
#include "images.h"
#include "output_place_of.h"
#include "platform/base/palette.h"
#include "platform/base/screen.h"
#include "platform/outputs/webp_recorder.h"
#include "run_program.h"
#include "video_reading.h"
#include "webp_reading.h"

namespace {

using host::outputs::Seconds;
using ScreenBytes = std::vector<uint8_t>;

// Every level of each primary, in entries that differ from one another.
base::DacPalette EveryLevel() {
  // Red repeats every 64 entries and blue changes every 4, so the two together tell all 256 apart:
  // entries 0 and 64 share red 0 and green 0, but have blue 63 and 47.
  base::DacPalette palette;
  for (int i = 0; i < base::DacEntries; ++i) {
    palette[i] = {static_cast<uint8_t>(i % 64), static_cast<uint8_t>((i * 5) % 64),
                  static_cast<uint8_t>(63 - i / 4)};
  }
  return palette;
}

// The seed shifts each row by its row number times the seed, so patterns agree in row 0 and part
// from row 1 on: offset 320 holds 192 + seed for small seeds.
ScreenBytes Pattern(int seed) {
  ScreenBytes screen(base::ScreenBytes);
  for (int i = 0; i < base::ScreenBytes; ++i)
    screen[i] = static_cast<uint8_t>((i * 7 + i / 320 * seed) % 256);
  return screen;
}

// The exact colours expected of a decoded frame; the comparison is for equality, with no
// tolerance.
std::vector<flowtest::WebpColour> Shown(const ScreenBytes& screen,
                                        const base::DacPalette& palette) {
  std::vector<flowtest::WebpColour> picture;
  for (const uint8_t index : screen) {
    const base::DacEntry& entry = palette[index];
    picture.push_back(
        {base::Dac6To8(entry.red), base::Dac6To8(entry.green), base::Dac6To8(entry.blue)});
  }
  return picture;
}

// Times are rounded to milliseconds from the start: b begins at 14.29, so 14, and c at 42.86, so
// 43. The last frame comes at 42.863, also 43, which leaves c in the first palette no time at all.
// The finish at 57.14 gives 57. Five frames added thus become three, ending at 14, 43 and 57.
TEST(WebpRecorder, EachFrameIsExactAndLastsWholeMillisecondsFromItsOwnTime) {
  const std::string path = flowtest::MakeTempDir() + "/run.webp";
  const base::DacPalette palette = EveryLevel();
  base::DacPalette other = palette;
  // Entry 7 was {7, 35, 62}, so turning it white changes the picture although the indices stay the
  // same.
  other[7] = {63, 63, 63};
  const ScreenBytes a = Pattern(1), b = Pattern(2);
  ScreenBytes c = b;
  // Pattern(2) has 49 at this offset, so the pixel does change, and it now uses the entry that
  // differs between the palettes.
  c[7] = 7;  // one pixel changed
  {
    host::outputs::WebpRecorder webp(flowtest::PlaceOf(path));
    webp.AddFrame(a.data(), palette, Seconds(0));
    webp.AddFrame(b.data(), palette, Seconds(1 / 70.0));
    webp.AddFrame(b.data(), palette, Seconds(2 / 70.0));  // the same again: b stays longer
    webp.AddFrame(c.data(), palette, Seconds(3 / 70.0));
    webp.AddFrame(c.data(), other, Seconds(3.0004 / 70.0));  // the same millisecond: c gives way
    webp.Finish(Seconds(4 / 70.0));
  }
  const flowtest::DecodedWebp decoded = flowtest::ReadWebp(path, {1, 2, 3});
  EXPECT_EQ(decoded.width, 320);
  EXPECT_EQ(decoded.height, 200);
  EXPECT_EQ(decoded.loop_count, 0);
  EXPECT_TRUE(decoded.opaque);
  EXPECT_EQ(decoded.end_ms, (std::vector<int>{14, 43, 57}));
  EXPECT_EQ(decoded.samples.at(1), Shown(a, palette));
  EXPECT_EQ(decoded.samples.at(2), Shown(b, palette));
  // The picture is c in the second palette, which shows that the later of two frames in one
  // millisecond wins.
  EXPECT_EQ(decoded.samples.at(3), Shown(c, other));
}

TEST(WebpRecorder, AWriteThatFailsIsReportedByFinishAndLeavesNoFile) {
  const std::string dir = flowtest::MakeTempDir();
  const std::string path = dir + "/run.webp";
  {
    // Declared before the recorder, so the limit still holds while the recorder is destroyed.
    const flowtest::FileSizeLimit full_disk(1000);
    host::outputs::WebpRecorder webp(flowtest::PlaceOf(path));
    // These calls stand outside the try block: the error has to wait for Finish, and one thrown
    // here would fail the test.
    for (int k = 0; k < 5; ++k)
      webp.AddFrame(Pattern(k).data(), EveryLevel(), Seconds(k / 70.0));
    try {
      webp.Finish(Seconds(5 / 70.0));
      ADD_FAILURE() << "written past the limit";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), "cannot write \"" + path + "\": File too large");
    }
  }
  // Checked once the recorder is gone, so its clearing up is included.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

// A minute of flow16 at 70 frames a second, headless: 4200 frames.
constexpr int Frames = 4200;

// Builds the list that FLOW_CAPTURE_FRAMES takes, such as "1,62,123"; the set keeps it ascending
// and free of duplicates.
std::string CapturesOf(const std::set<int>& frames) {
  std::string list;
  for (const int frame : frames)
    list += (list.empty() ? "" : ",") + std::to_string(frame);
  return list;
}

flowtest::IndexedImage Capture(const std::string& dir, int frame) {
  return flowtest::ReadIndexedPng(dir + "/flow16-" + std::to_string(frame) + ".png");
}

class MinuteOfFlow16 : public ::testing::Test {
 protected:
  // Records the minute into `path`, capturing `frames`.
  void Record(const std::string& path, const std::set<int>& frames) {
    // Esc at frame 4200 ends the run after 4200 / 70 = 60 s of recorded time.
    const auto result = flowtest::RunProgram(FLOW16_PATH,
                                             {{"FLOW_KEYS", "4200:Esc"},
                                              {"FLOW_RECORD", path},
                                              {"FLOW_CAPTURE", dir},
                                              {"FLOW_CAPTURE_FRAMES", CapturesOf(frames)}},
                                             std::chrono::seconds(120));
    ASSERT_EQ(result.exit_code, 0) << result.err;
  }

  // googletest builds a new fixture for each test, so the two recordings and their captures do not
  // mix.
  std::string dir = flowtest::MakeTempDir();
};

// 70 frames become 50 ticks a second, so a tick moves on by 7/5 of a frame and some frames are
// never seen. Tick 97 is at 1.94 s, and 97 * 7 / 5 = 135 in whole numbers, so frame 136 is on the
// screen.
TEST_F(MinuteOfFlow16, AsAGifItPlaysFiftyTicksASecondEachTheFrameShownThen) {
  const std::string gif = dir + "/run.gif";
  // Ticks spread over the minute, and the last; tick k is at k / 50 s, when frame k * 7 / 5 + 1
  // is shown.
  std::set<int> ticks;
  for (int tick = 0; tick < 3000; tick += 97)
    ticks.insert(tick);
  ticks.insert(2999);
  std::set<int> frames;
  for (const int tick : ticks)
    frames.insert(tick * 7 / 5 + 1);
  Record(gif, frames);
  // Selects the GIF frames on show at one of the chosen ticks. A frame from 192 lasting 4
  // hundredths finds tick 97 at 194, before its end at 196, and is selected.
  const flowtest::DecodedGif decoded = flowtest::ReadGif(gif, [&](int start_cs, int delay_cs) {
    const auto tick = ticks.lower_bound(start_cs / 2);
    return tick != ticks.end() && *tick * 2 < start_cs + delay_cs;
  });
  // One tick is 2 hundredths, the shortest time a frame can have here; many players slow down
  // shorter delays.
  for (const flowtest::GifFrame& frame : decoded.frames)
    ASSERT_GE(frame.delay_cs, 2) << "at " << frame.start_cs << " hundredths";
  // 3000 ticks of 2 hundredths each, with nothing lost or added over the minute.
  EXPECT_EQ(decoded.TotalDelayCs(), 6000);
  // As a player times it.
  EXPECT_NEAR(flowtest::ReadVideo(gif, {}).duration_seconds, 60, 0.6);
  for (const int tick : ticks) {
    const flowtest::IndexedImage capture = Capture(dir, tick * 7 / 5 + 1);
    ASSERT_EQ(decoded.FrameAt(tick * 2).picture, flowtest::Shown(capture.pixels, capture.palette))
        << "tick " << tick;
  }
}

TEST_F(MinuteOfFlow16, AsAWebpItHoldsEveryFrameAtItsOwnTime) {
  const std::string webp = dir + "/run.webp";
  std::set<int> frames;
  for (int frame = 1; frame <= Frames; frame += 61)
    frames.insert(frame);
  // Steps of 61 from 1 stop at 4149, so the last frame is added by hand.
  frames.insert(Frames);
  Record(webp, frames);
  const flowtest::DecodedWebp decoded = flowtest::ReadWebp(webp, frames);
  // A repeated picture would only lengthen the one before it, so this count also needs each frame
  // of the run to differ from the last.
  ASSERT_EQ(decoded.end_ms.size(), static_cast<std::size_t>(Frames));
  // Rounding from the start keeps errors from adding up: frame 1 ends at 14 and frame 4200 at
  // 60000, whereas 4200 delays of 14 ms would end at 58800.
  for (int n = 1; n <= Frames; ++n) {
    // Frame n is shown until n / 70 s, in whole milliseconds from the start.
    ASSERT_EQ(decoded.end_ms[n - 1], std::lround(n * 1000 / 70.0)) << "frame " << n;
  }
  EXPECT_TRUE(decoded.opaque);
  for (const int frame : frames) {
    const flowtest::IndexedImage capture = Capture(dir, frame);
    std::vector<flowtest::WebpColour> shown;
    for (const uint8_t index : capture.pixels)
      shown.push_back(capture.palette.at(index));
    ASSERT_EQ(decoded.samples.at(frame), shown) << "frame " << frame;
  }
}

}  // namespace
