// FLOW_RECORD_SIZE=1600x1200: flow16, whose dark odd rows show any row drawn unlike the others,
// recorded headless into each format and read back at full size as a player shows it, against
// its captures drawn as blocks of 5 by 6 pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "gif_reading.h"
#include "images.h"
#include "run_program.h"
#include "video_reading.h"
#include "webp_reading.h"

namespace {

using Colour = std::array<uint8_t, 3>;
using Picture = std::vector<Colour>;

constexpr int Width = 1600, Height = 1200;
constexpr int BlockWidth = 5, BlockHeight = 6;
constexpr int Frames = 100;
// Compared in each format: frames 1, 50 and 99, which a GIF shows at its ticks 0, 35 and 70
// (tick k holds frame k * 7 / 5 + 1).
constexpr std::array<int, 3> Ticks = {0, 35, 70};

int FrameAtTick(int tick) {
  return tick * 7 / 5 + 1;
}

// A recording read back: its size, whether it says its pixels are square, and the pictures of the
// frames compared, by frame number.
struct ReadBack {
  int width = 0, height = 0;
  bool square_pixels = false;
  std::map<int, Picture> pictures;
};

ReadBack ReadGifBack(const std::string& path) {
  std::set<int> shown_at;
  for (const int tick : Ticks)
    shown_at.insert(2 * tick);
  const flowtest::DecodedGif gif = flowtest::ReadGif(path, [&](int start_cs, int delay_cs) {
    const auto at = shown_at.lower_bound(start_cs);
    return at != shown_at.end() && *at < start_cs + delay_cs;
  });
  ReadBack read{gif.width, gif.height, true, {}};  // a GIF's pixels are square
  for (const int tick : Ticks)
    read.pictures[FrameAtTick(tick)] = gif.FrameAt(2 * tick).picture;
  return read;
}

std::set<int> ComparedFrames() {
  std::set<int> frames;
  for (const int tick : Ticks)
    frames.insert(FrameAtTick(tick));
  return frames;
}

ReadBack ReadWebpBack(const std::string& path) {
  flowtest::DecodedWebp webp = flowtest::ReadWebp(path, ComparedFrames());
  return {webp.width, webp.height, true, std::move(webp.samples)};  // as are a WebP's
}

ReadBack ReadVideoBack(const std::string& path) {
  flowtest::DecodedVideo video =
      flowtest::ReadVideo(path, ComparedFrames(), flowtest::SampledAt::Decoded);
  return {video.width, video.height, video.aspect_num == 1 && video.aspect_den == 1,
          std::move(video.samples)};
}

struct Format {
  const char* ending;
  ReadBack (*read)(const std::string& path);
  bool exact;  // lossless: every pixel the Screen's colour
};

void PrintTo(const Format& format, std::ostream* out) {
  *out << format.ending;
}

Picture InBlocks(const flowtest::IndexedImage& capture) {
  Picture picture(Width * Height);
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width; ++x)
      picture[y * Width + x] =
          capture.palette.at(capture.pixels[y / BlockHeight * 320 + x / BlockWidth]);
  }
  return picture;
}

// How far the pixels of the block at (bx, by) spread in any primary: 0 when all are one colour.
int Spread(const Picture& picture, int bx, int by) {
  int spread = 0;
  for (int c = 0; c < 3; ++c) {
    int low = 255, high = 0;
    for (int y = by * BlockHeight; y < (by + 1) * BlockHeight; ++y) {
      for (int x = bx * BlockWidth; x < (bx + 1) * BlockWidth; ++x) {
        low = std::min<int>(low, picture[y * Width + x][c]);
        high = std::max<int>(high, picture[y * Width + x][c]);
      }
    }
    spread = std::max(spread, high - low);
  }
  return spread;
}

class RecordSizeTest : public ::testing::TestWithParam<Format> {};

TEST_P(RecordSizeTest, EveryScreenPixelIsABlockOf5By6SquarePixels) {
  const std::string dir = flowtest::MakeTempDir();
  const std::string path = dir + "/run" + GetParam().ending;
  std::string captures;
  for (const int frame : ComparedFrames())
    captures += (captures.empty() ? "" : ",") + std::to_string(frame);
  flowtest::SettingList settings = {{"FLOW_KEYS", std::to_string(Frames) + ":Esc"},
                                    {"FLOW_RECORD", path},
                                    {"FLOW_RECORD_SIZE", "1600x1200"},
                                    {"FLOW_CAPTURE", dir},
                                    {"FLOW_CAPTURE_FRAMES", captures}};
#ifdef FLOW_SANITIZED
  // LeakSanitizer's own tracer crashes at the exit of a run that encoded H.264 at this size.
  if (std::string_view(GetParam().ending) == ".mp4")
    settings.emplace_back("ASAN_OPTIONS", "detect_leaks=0");
#endif
  const auto result = flowtest::RunProgram(FLOW16_PATH, settings);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const ReadBack read = GetParam().read(path);
  EXPECT_EQ(read.width, Width);
  EXPECT_EQ(read.height, Height);
  EXPECT_TRUE(read.square_pixels);
  for (const int frame : ComparedFrames()) {
    const Picture screen =
        InBlocks(flowtest::ReadIndexedPng(dir + "/flow16-" + std::to_string(frame) + ".png"));
    const Picture& recorded = read.pictures.at(frame);
    ASSERT_EQ(recorded.size(), screen.size());
    if (GetParam().exact) {
      ASSERT_EQ(recorded, screen) << "frame " << frame;
      continue;
    }
    // Lossy: the colours within 35 dB of the Screen's, and the blocks, whatever the encoder's own
    // blocks do to their edges, still one colour each within an eighth of the range, but for a
    // few: a block over two Screen rows, or a row drawn as more or fewer rows, would take one of
    // flow16's dark rows with a bright one.
    EXPECT_GE(flowtest::Psnr(screen, recorded), 35) << "frame " << frame;
    int even = 0;
    for (int by = 0; by < Height / BlockHeight; ++by) {
      for (int bx = 0; bx < Width / BlockWidth; ++bx)
        even += Spread(recorded, bx, by) <= 32 ? 1 : 0;
    }
    EXPECT_GE(even, 320 * 200 * 98 / 100) << "frame " << frame;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, RecordSizeTest,
                         ::testing::Values(Format{".gif", ReadGifBack, true},
                                           Format{".webp", ReadWebpBack, true},
                                           Format{".mp4", ReadVideoBack, false},
                                           Format{".webm", ReadVideoBack, false}),
                         [](const ::testing::TestParamInfo<Format>& info) {
                           return std::string(info.param.ending + 1);
                         });

}  // namespace
