// The GIF writer on its own: what each frame stores, how long it lasts, its colours, failures.
#include "platform/outputs/gif_recorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>

#include "file_size_limit.h"
#include "gif_reading.h"
#include "manual_clock.h"
#include "output_place_of.h"
#include "platform/base/palette.h"
#include "platform/base/screen.h"
#include "platform/outputs/recording.h"
#include "run_program.h"

namespace {

using host::outputs::Seconds;
using ScreenBytes = std::vector<uint8_t>;

// The cast wraps 256 to 316 round to 0 to 60, so all 256 values occur. As 317 is not the screen's
// width, rows do not repeat: row 1 starts at 320 % 317 = 3 where row 0 starts at 0.
ScreenBytes Gradient() {
  ScreenBytes screen(base::ScreenBytes);
  for (int i = 0; i < base::ScreenBytes; ++i)
    screen[i] = static_cast<uint8_t>(i % 317);
  return screen;
}

// Takes the screen by value, so the caller's copy stays as it was and calls can be nested to
// change several pixels.
ScreenBytes WithPixel(ScreenBytes screen, int x, int y, uint8_t value) {
  screen[y * base::ScreenWidth + x] = value;
  return screen;
}

// Levels stay within the DAC's 0 to 63: with shift 0, entry 5 is red 5, green 1, blue 62. The 256
// entries all differ, since four neighbours that share a green have different reds, so a changed
// index is a changed colour too. Another shift moves the red of each entry.
base::DacPalette Ramp(int shift) {
  base::DacPalette palette;
  for (int i = 0; i < base::DacEntries; ++i) {
    palette[i] = {static_cast<uint8_t>((i + shift) % 64), static_cast<uint8_t>(i / 4),
                  static_cast<uint8_t>(63 - i / 4)};
  }
  return palette;
}

std::vector<flowtest::Colour> EightBit(const base::DacPalette& palette) {
  std::vector<flowtest::Colour> colours;
  for (const base::DacEntry& e : palette) {
    colours.push_back({base::Dac6To8(e.red), base::Dac6To8(e.green), base::Dac6To8(e.blue)});
  }
  return colours;
}

// What a viewer shows of `screen` under `palette`.
std::vector<flowtest::Colour> Shown(const ScreenBytes& screen,
                                    const base::DacPalette& palette = Ramp(0)) {
  return flowtest::Shown(screen, EightBit(palette));
}

struct Rect {
  int left, top, width, height;
  bool operator==(const Rect&) const = default;
};

Rect RectOf(const flowtest::GifFrame& frame) {
  return {frame.left, frame.top, frame.width, frame.height};
}

std::vector<int> Delays(const flowtest::DecodedGif& gif) {
  std::vector<int> delays;
  for (const flowtest::GifFrame& frame : gif.frames)
    delays.push_back(frame.delay_cs);
  return delays;
}

// Each test gets a fixture of its own, and so a fresh folder. The palette is the same Ramp(0) that
// Shown takes by default, which is why many checks below leave it out.
class GifRecorderTest : public ::testing::Test {
 protected:
  std::string path = flowtest::MakeTempDir() + "/run.gif";
  base::DacPalette palette = Ramp(0);
};

TEST_F(GifRecorderTest, AfterTheFirstFrameEachStoresOnlyTheRectangleThatChanged) {
  const ScreenBytes first = Gradient();
  const ScreenBytes two_corners = WithPixel(WithPixel(first, 10, 20, 1), 200, 150, 2);
  const ScreenBytes bottom_right = WithPixel(two_corners, 319, 199, 3);
  const ScreenBytes top_left = WithPixel(bottom_right, 0, 0, 4);
  const std::vector<ScreenBytes> screens = {first, two_corners, bottom_right, top_left};
  {
    // The inner block ends the recorder's life before the file is read back.
    host::outputs::GifRecorder gif(flowtest::PlaceOf(path));
    for (std::size_t i = 0; i < screens.size(); ++i) {
      // A frame is given only the time it starts; how long it lasts follows from the next start,
      // or for the last one from the time given to Finish.
      gif.AddFrame(screens[i].data(), palette, Seconds(0.1 * i));
    }
    gif.Finish(Seconds(0.4));
  }
  const flowtest::DecodedGif decoded = flowtest::ReadGif(path);
  EXPECT_EQ(decoded.width, 320);
  EXPECT_EQ(decoded.height, 200);
  EXPECT_TRUE(decoded.loops_forever);
  ASSERT_EQ(decoded.frames.size(), 4u);
  // Both edges count: changes at (10, 20) and (200, 150) span 200 - 10 + 1 = 191 columns and 150 -
  // 20 + 1 = 131 rows. The later frames are compared with the screen just before them, not with
  // the first, so each shrinks to one pixel.
  const std::vector<Rect> rects = {
      {0, 0, 320, 200}, {10, 20, 191, 131}, {319, 199, 1, 1}, {0, 0, 1, 1}};
  for (std::size_t i = 0; i < screens.size(); ++i) {
    const flowtest::GifFrame& frame = decoded.frames[i];
    EXPECT_EQ(RectOf(frame), rects[i]) << "frame " << i;
    EXPECT_EQ(frame.picture, Shown(screens[i])) << "frame " << i;
    // The first image has no picture beneath it to let through; the later ones need an index for
    // pixels that stay.
    EXPECT_EQ(frame.transparent >= 0, i > 0) << "frame " << i;
    EXPECT_FALSE(frame.local_colours) << "frame " << i;
    EXPECT_EQ(frame.colours, EightBit(palette));
  }
  EXPECT_EQ(Delays(decoded), (std::vector<int>{10, 10, 10, 10}));
}

// Viewers take a delay under 2 hundredths for 10: more than 50 frames a second play slowly.
TEST_F(GifRecorderTest, SeventyFramesASecondBecomeTheFrameShownAtEachTwoHundredthsTick) {
  constexpr int Frames = 700;  // ten seconds at 70 frames per second
  std::vector<ScreenBytes> screens;
  {
    host::outputs::GifRecorder gif(flowtest::PlaceOf(path));
    ScreenBytes screen = Gradient();
    for (int k = 0; k < Frames; ++k) {
      // Flipping all bits of a pixel can never give the same value back, and each k touches
      // another pixel.
      screen[k] ^= 0xFF;  // every frame differs from the one before
      screens.push_back(screen);
      gif.AddFrame(screen.data(), palette, Seconds(k / 70.0));
    }
    gif.Finish(Seconds(Frames / 70.0));
  }
  const flowtest::DecodedGif decoded = flowtest::ReadGif(path);
  ASSERT_EQ(decoded.frames.size(), 500u);
  // At 50 ticks a second, ten seconds make 500 images out of 700 frames. Tick 3 is at 60 ms, and 3
  // * 7 / 5 gives frame 4, which started at 57 ms; frame 5 starts only at 71 ms.
  for (std::size_t tick = 0; tick < decoded.frames.size(); ++tick) {
    ASSERT_EQ(decoded.frames[tick].delay_cs, 2) << "tick " << tick;
    // Tick n is at n / 50 s, when frame n * 70 / 50 (counted from 0) is shown.
    ASSERT_EQ(decoded.frames[tick].picture, Shown(screens[tick * 7 / 5])) << "tick " << tick;
  }
  EXPECT_EQ(decoded.TotalDelayCs(), 1000);
}

// Repeats at 0.25 s and 0.6 s must add no image: a then lasts from 0 to 0.5 s and b from 0.5 to
// 1.0 s, 50 hundredths each.
TEST_F(GifRecorderTest, TheSamePictureAgainLengthensTheFrameShown) {
  const ScreenBytes a = Gradient();
  const ScreenBytes b = WithPixel(a, 5, 5, 99);
  {
    host::outputs::GifRecorder gif(flowtest::PlaceOf(path));
    gif.AddFrame(a.data(), palette, Seconds(0));
    gif.AddFrame(a.data(), palette, Seconds(0.25));
    gif.AddFrame(b.data(), palette, Seconds(0.5));
    gif.AddFrame(b.data(), palette, Seconds(0.6));
    gif.Finish(Seconds(1.0));
  }
  const flowtest::DecodedGif decoded = flowtest::ReadGif(path);
  ASSERT_EQ(decoded.frames.size(), 2u);
  EXPECT_EQ(Delays(decoded), (std::vector<int>{50, 50}));
  EXPECT_EQ(decoded.frames[1].picture, Shown(b));
}

TEST_F(GifRecorderTest, AFrameThatWouldLastNoTimeGivesWayToTheNext) {
  const ScreenBytes a = Gradient();
  const ScreenBytes b = WithPixel(a, 1, 1, 200);
  const ScreenBytes c = WithPixel(a, 2, 2, 201);
  {
    host::outputs::GifRecorder gif(flowtest::PlaceOf(path));
    gif.AddFrame(a.data(), palette, Seconds(0));
    gif.AddFrame(b.data(), palette, Seconds(0.005));  // before the tick at 0.02 s: never seen
    gif.AddFrame(c.data(), palette, Seconds(0.015));
    gif.AddFrame(b.data(), palette, Seconds(0.065));
    gif.AddFrame(c.data(), palette, Seconds(0.07));  // before the tick at 0.08 s: c again
    gif.Finish(Seconds(0.1));
  }
  const flowtest::DecodedGif decoded = flowtest::ReadGif(path);
  ASSERT_EQ(decoded.frames.size(), 3u);
  // Starts count from the next tick of 0.02 s. b at 0.005 and c at 0.015 both fall on 0.02, and
  // the later one wins; b at 0.065 and c at 0.07 both fall on 0.08. Images thus start at 0, 2 and
  // 8 hundredths and end at 10.
  EXPECT_EQ(Delays(decoded), (std::vector<int>{2, 6, 2}));
  EXPECT_EQ(decoded.frames[0].picture, Shown(a));
  EXPECT_EQ(decoded.frames[1].picture, Shown(c));
  EXPECT_EQ(decoded.frames[2].picture, Shown(c));
  // c follows c here, so nothing differs, yet an image cannot have an empty rectangle: a single
  // pixel at the corner stands in for it.
  EXPECT_EQ(RectOf(decoded.frames[2]), (Rect{0, 0, 1, 1}));
}

TEST_F(GifRecorderTest, ADacChangeTravelsAsALocalTableWithTheWholeScreen) {
  const base::DacPalette other = Ramp(17);
  const ScreenBytes a = Gradient();
  const ScreenBytes b = WithPixel(a, 100, 50, 7);
  const ScreenBytes c = WithPixel(b, 101, 51, 8);
  // Holds references, so the screens and palettes above must outlive the steps; only the rectangle
  // and the flag are copies.
  struct Step {
    const ScreenBytes& screen;
    const base::DacPalette& palette;
    Rect rect;
    bool local_colours;
  };
  const std::vector<Step> steps = {
      {a, palette, {0, 0, 320, 200}, false},
      {a, other, {0, 0, 320, 200}, true},     // same pixels, new colours: all recoloured
      {b, other, {100, 50, 1, 1}, true},      // still the new colours: only the change
      {c, palette, {0, 0, 320, 200}, false},  // back to the first frame's colours
  };
  {
    host::outputs::GifRecorder gif(flowtest::PlaceOf(path));
    for (std::size_t i = 0; i < steps.size(); ++i) {
      // Starts 0.05 s apart are further apart than a tick of 0.02 s, so no step gives way to the
      // next and each has an image of its own.
      gif.AddFrame(steps[i].screen.data(), steps[i].palette, Seconds(0.05 * i));
    }
    gif.Finish(Seconds(0.2));
  }
  const flowtest::DecodedGif decoded = flowtest::ReadGif(path);
  ASSERT_EQ(decoded.frames.size(), steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const flowtest::GifFrame& frame = decoded.frames[i];
    EXPECT_EQ(RectOf(frame), steps[i].rect) << "frame " << i;
    EXPECT_EQ(frame.local_colours, steps[i].local_colours) << "frame " << i;
    const std::vector<flowtest::Colour> colours = EightBit(steps[i].palette);
    EXPECT_EQ(frame.colours, colours) << "frame " << i;
    // Checks the whole screen and not just the stored rectangle, so pixels carried over from
    // earlier images are covered as well. In the third step that is all but one of them.
    for (int p = 0; p < base::ScreenBytes; ++p) {
      ASSERT_EQ(frame.picture[p], colours[steps[i].screen[p]]) << "frame " << i << " pixel " << p;
    }
  }
}

TEST_F(GifRecorderTest, ADacColourHeldInSeveralEntriesIsOneEntryOfTheTable) {
  base::DacPalette four_colours;
  // Entry i repeats entry i % 4, so 256 entries hold just four colours: 1, 5 and 9 are all the
  // same.
  for (int i = 0; i < base::DacEntries; ++i)
    four_colours[i] = Ramp(0)[i % 4];
  const ScreenBytes a = Gradient();
  // The new values must change the colour and not only the index. Pixel (50, 60) held 230, which
  // looks like entry 2, and becomes 1; pixel (250, 160) held 96, which looks like entry 0, and
  // becomes 2.
  const ScreenBytes b = WithPixel(WithPixel(a, 50, 60, 1), 250, 160, 2);
  {
    host::outputs::GifRecorder gif(flowtest::PlaceOf(path));
    gif.AddFrame(a.data(), four_colours, Seconds(0));
    gif.AddFrame(b.data(), four_colours, Seconds(0.1));
    gif.Finish(Seconds(0.2));
  }
  const flowtest::DecodedGif decoded = flowtest::ReadGif(path);
  ASSERT_EQ(decoded.frames.size(), 2u);
  const std::vector<flowtest::Colour> colours = EightBit(four_colours);
  // The table is expected to list the four colours in the order of the entries that first hold
  // them.
  EXPECT_EQ(decoded.frames[0].colours, std::vector(colours.begin(), colours.begin() + 4));
  EXPECT_EQ(decoded.frames[0].picture, Shown(a, four_colours));
  // The pixels that stay take a colour that no changed pixel takes: 0 or 3.
  EXPECT_TRUE(decoded.frames[1].transparent == 0 || decoded.frames[1].transparent == 3);
  EXPECT_EQ(decoded.frames[1].picture, Shown(b, four_colours));
}

TEST_F(GifRecorderTest, AFrameThatTakesEveryEntryStoresItsPixelsAsTheyAre) {
  const ScreenBytes a = Gradient();
  ScreenBytes b = a;
  for (uint8_t& pixel : b)
    pixel = static_cast<uint8_t>(pixel + 1);  // every pixel changes, to every one of 256 colours
  // One pixel is left unchanged inside a rectangle that still spans the whole screen. It would
  // call for a transparent index, but the changed pixels use all 256, so none is free and this
  // pixel has to be stored with its own value.
  b[base::ScreenBytes - 1] = a[base::ScreenBytes - 1];
  {
    host::outputs::GifRecorder gif(flowtest::PlaceOf(path));
    gif.AddFrame(a.data(), palette, Seconds(0));
    gif.AddFrame(b.data(), palette, Seconds(0.1));
    gif.Finish(Seconds(0.2));
  }
  const flowtest::DecodedGif decoded = flowtest::ReadGif(path);
  ASSERT_EQ(decoded.frames.size(), 2u);
  EXPECT_EQ(decoded.frames[1].transparent, -1);
  EXPECT_EQ(decoded.frames[1].picture, Shown(b));
}

TEST_F(GifRecorderTest, ADelayTooLongForOneImageGoesOnInImagesThatChangeNothing) {
  const ScreenBytes a = Gradient();
  const ScreenBytes b = WithPixel(a, 9, 9, 9);
  {
    host::outputs::GifRecorder gif(flowtest::PlaceOf(path));
    gif.AddFrame(a.data(), palette, Seconds(0));
    // A GIF delay is 16 bits, at most 65535 hundredths. The 100000 that a lasts are split into
    // 65534, the largest even number that fits, and the remaining 34466, whose image shows a
    // again.
    gif.AddFrame(b.data(), palette, Seconds(1000));  // FLOW_SPEED=0.001
    gif.Finish(Seconds(1000.5));
  }
  const flowtest::DecodedGif decoded = flowtest::ReadGif(path);
  ASSERT_EQ(decoded.frames.size(), 3u);
  // Whole ticks of 2 hundredths in each.
  EXPECT_EQ(Delays(decoded), (std::vector<int>{65534, 34466, 50}));
  EXPECT_EQ(decoded.frames[1].picture, Shown(a));
  EXPECT_EQ(decoded.frames[2].picture, Shown(b));
}

TEST(GifRecorderErrors, AFileThatCannotBeCreatedIsAnErrorNamingIt) {
  host::outputs::OutputPlace place = flowtest::PlaceInRemovedFolder("run.gif");
  // Copied out first, because place is moved into the recorder below and its path is still needed
  // for the message.
  const std::string path = place.path;
  try {
    host::outputs::GifRecorder gif(std::move(place));
    FAIL() << "opened";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(error.what(), "cannot write \"" + path + "\": No such file or directory");
  }
}

TEST(GifRecorderErrors, AWriteThatFailsIsReportedByFinishAndLeavesNoFile) {
  struct Case {
    const char* when;
    ScreenBytes screen;
    int frames;
  };
  // A blank frame is written only by Finish; a changing gradient fills the disk during the run.
  const std::vector<Case> cases = {{"at the close", ScreenBytes(base::ScreenBytes, 0), 1},
                                   {"during the run", Gradient(), 60}};
  const std::string dir = flowtest::MakeTempDir();
  const std::string path = dir + "/run.gif";
  // Stands for both cases. Going past a file size limit is reported as "File too large", not as a
  // full disk, which is why the message below has that text.
  const flowtest::FileSizeLimit full_disk(1000);
  for (const Case& c : cases) {
    {
      host::outputs::GifRecorder gif(flowtest::PlaceOf(path));
      ScreenBytes screen = c.screen;
      for (int k = 0; k < c.frames; ++k) {
        // The highest index is 59 * 1000 = 59000, still within the 64000 bytes of the screen.
        screen[k * 1000] ^= 0xFF;
        // Stands outside the try on purpose: a write that fails during the run must not throw from
        // here but be kept until Finish reports it.
        gif.AddFrame(screen.data(), Ramp(0), Seconds(k / 70.0));
      }
      try {
        gif.Finish(Seconds(c.frames / 70.0));
        // Notes the failure without leaving the test, so the other case still runs.
        ADD_FAILURE() << c.when << ": written past the limit";
      } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), "cannot write \"" + path + "\": File too large") << c.when;
      }
    }
    // Checked once the recorder is gone. The folder must be quite empty, so a leftover under
    // another name than path fails too.
    EXPECT_TRUE(std::filesystem::is_empty(dir)) << c.when;
  }
}

const host::outputs::RecordingFormat& Gif() {
  return *host::outputs::RecordingFormatOf(".gif");
}

TEST(Recording, WithoutAFrameRateItHoldsOnlyTheFramesShownTimedByTheClock) {
  // Time moves only through Advance, so the delays checked below are exact however fast the
  // machine is.
  flowtest::ManualClock clock;
  const std::string path = flowtest::MakeTempDir() + "/shown.gif";
  const ScreenBytes a = Gradient();
  const ScreenBytes b = WithPixel(a, 3, 3, 3);
  const ScreenBytes c = WithPixel(a, 4, 4, 4);
  const ScreenBytes d = WithPixel(a, 5, 5, 5);
  const base::DacPalette palette = Ramp(0);
  {
    host::outputs::Recording recording(Gif(), flowtest::PlaceOf(path), std::nullopt);
    // Polls 1 and 3 pass false, and their pictures a and c must not turn up in the file; polls 2
    // and 4 pass true and become its two images. All four differ, so a wrong choice shows.
    recording.Poll(1, false, a.data(), palette);
    recording.Poll(2, true, b.data(), palette);
    clock.Advance(std::chrono::milliseconds(50));
    recording.Poll(3, false, c.data(), palette);
    recording.Poll(4, true, d.data(), palette);
    clock.Advance(std::chrono::milliseconds(30));
    recording.Finish(4, d.data(), palette);
  }
  const flowtest::DecodedGif decoded = flowtest::ReadGif(path);
  ASSERT_EQ(decoded.frames.size(), 2u);
  // d, shown at 50 ms, is first held by the tick at 60 ms; the run ends at 80 ms.
  EXPECT_EQ(decoded.frames[0].picture, Shown(b));
  EXPECT_EQ(decoded.frames[0].delay_cs, 6);
  EXPECT_EQ(decoded.frames[1].picture, Shown(d));
  EXPECT_EQ(decoded.frames[1].delay_cs, 2);
}

TEST(Recording, ARunThatRecordedNoFrameHoldsTheScreenItEndedWith) {
  const std::string path = flowtest::MakeTempDir() + "/none.gif";
  const ScreenBytes screen = Gradient();
  // Runs once with a fixed rate and once timed by the clock, since neither may leave a file
  // without an image.
  for (const std::optional<double> frame_rate :
       {std::optional<double>(70), std::optional<double>()}) {
    // No Poll comes before Finish, so the screen given here is the only picture there is. The
    // Recording is a temporary and is destroyed at the end of this statement, before the file is
    // read.
    host::outputs::Recording(Gif(), flowtest::PlaceOf(path), frame_rate)
        .Finish(0, screen.data(), Ramp(0));
    const flowtest::DecodedGif decoded = flowtest::ReadGif(path);
    ASSERT_EQ(decoded.frames.size(), 1u);
    EXPECT_EQ(decoded.frames[0].picture, Shown(screen));
  }
}

}  // namespace
