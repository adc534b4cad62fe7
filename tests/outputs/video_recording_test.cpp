// FLOW_RECORD=*.mp4 and *.webm: the writer on its own and the programs recorded headless, read
// back with libavformat and libavcodec as a player would.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>

#include "file_size_limit.h"
#include "gif_reading.h"
#include "images.h"
#include "output_place_of.h"
#include "platform/base/palette.h"
#include "platform/base/screen.h"
#include "platform/outputs/video_recorder.h"
#include "run_program.h"
#include "video_reading.h"

namespace {

// A frame at 70 a second lasts 14.2857 ms, so its start seldom falls on a whole millisecond; both
// formats are held to the coarser clock.
constexpr double Millisecond = 0.001;  // the resolution of a WebM file's times

struct Format {
  const char* ending;
  host::outputs::VideoFormat format;
  const char* codec;
  int profile;
  const char* colours;  // as the stream tags them: matrix and range
};

// High profile in the studio range and matrix of standard definition; VP9 profile 1 (4:4:4)
// in RGB.
const Format Mp4{".mp4", host::outputs::VideoFormat::Mp4, "h264", 100, "smpte170m tv"};
const Format WebM{".webm", host::outputs::VideoFormat::WebM, "vp9", 1, "gbr pc"};

// The + 1 steps over the dot, giving "mp4" or "webm": googletest takes only letters, digits and
// underscores in a parameter's name.
std::string NameOf(const ::testing::TestParamInfo<Format>& info) {
  return info.param.ending + 1;
}

// googletest finds this by argument-dependent lookup and prints the ending in its messages;
// without it a failure would show the bytes of the struct.
void PrintTo(const Format& format, std::ostream* out) {
  *out << format.ending;
}

// The frames are each shown for 1/70 s, one after the other from the start, and no more.
void ExpectSeventyASecond(const flowtest::DecodedVideo& video, std::size_t frames) {
  EXPECT_EQ(video.frames_per_second, 70);
  // An assertion rather than an expectation, since the loop below indexes shown_at up to this
  // count.
  ASSERT_EQ(video.shown_at.size(), frames);
  for (std::size_t i = 0; i < frames; ++i)
    ASSERT_NEAR(video.shown_at[i], static_cast<double>(i) / 70, Millisecond) << "frame " << i;
  EXPECT_NEAR(video.duration_seconds, static_cast<double>(frames) / 70, Millisecond);
}

// The picture a screen filled with one palette entry should give, with the DAC's 6-bit levels
// widened to 8 bits, so that a decoded frame can be measured against it.
std::vector<flowtest::Rgb> Filled(const base::DacEntry& entry) {
  return std::vector<flowtest::Rgb>(
      base::ScreenBytes,
      {base::Dac6To8(entry.red), base::Dac6To8(entry.green), base::Dac6To8(entry.blue)});
}

class VideoRecorderTest : public ::testing::TestWithParam<Format> {
 protected:
  // Declared before path, whose initialiser uses it: members are initialised in the order of their
  // declaration.
  std::string dir = flowtest::MakeTempDir();
  std::string path = dir + "/run" + GetParam().ending;
};

// The clock decides how often a picture is repeated. Blue arrives at 0.1 s, and 0.1 * 70 = 7, so
// seven frames are green and the eighth is the first blue one. The end at 0.2 s gives 0.2 * 70 =
// 14 frames in all. Frames 7 and 8 are sampled to catch a change that comes one frame early or
// late.
TEST_P(VideoRecorderTest, FramesShownByTheClockBecomeSeventyASecond) {
  base::DacPalette palette{};
  palette[1] = {63, 0, 0};
  palette[2] = {0, 63, 0};
  palette[3] = {0, 0, 63};
  const std::vector<uint8_t> red(base::ScreenBytes, 1), green(base::ScreenBytes, 2),
      blue(base::ScreenBytes, 3);
  {
    // The block ends the recorder's life before the file is read back.
    host::outputs::VideoRecorder video(flowtest::PlaceOf(path), GetParam().format);
    video.AddFrame(red.data(), palette, host::outputs::Seconds(0));
    video.AddFrame(green.data(), palette,
                   host::outputs::Seconds(0.004));  // the same 1/70 s: red is not seen
    video.AddFrame(blue.data(), palette, host::outputs::Seconds(0.1));  // from the 8th frame
    video.Finish(host::outputs::Seconds(0.2));
  }
  const flowtest::DecodedVideo video = flowtest::ReadVideo(path, {1, 7, 8, 14});
  ExpectSeventyASecond(video, 14);
  // Each pair is a frame number, counted from 1, and the palette entry expected to fill it.
  for (const auto& [frame, colour] : {std::pair{1, 2}, {7, 2}, {8, 3}, {14, 3}}) {
    // Lossy coding rules out a test for equality. With the usual peak of 255, 35 dB allows a root
    // mean square error of about 4.5 levels.
    EXPECT_GE(flowtest::Psnr(Filled(palette[colour]), video.samples.at(frame)), 35)
        << "frame " << frame;
  }
}

TEST_P(VideoRecorderTest, AFileThatCannotBeWrittenIsAnErrorNamingIt) {
  host::outputs::OutputPlace place =
      flowtest::PlaceInRemovedFolder("run" + std::string(GetParam().ending));
  // Copied first, because place is moved into the recorder below and its path is still needed for
  // the expected message.
  const std::string path = place.path;
  try {
    // The constructor itself has to throw: no frame is added and Finish is not called.
    host::outputs::VideoRecorder video(std::move(place), GetParam().format);
    FAIL() << "opened";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(error.what(), "cannot write \"" + path + "\": No such file or directory");
  }
}

TEST_P(VideoRecorderTest, AFullDiskEndsTheRunWithCode4AndLeavesNoFile) {
  // A limit on the size of a file stands in for the full disk, hence "File too large" below, the
  // text of EFBIG, and not the text for a device without space.
  const flowtest::FileSizeLimit full_disk(1000);
  const auto result =
      flowtest::RunProgram(PC_DEMO_PATH, {{"FLOW_KEYS", "30:Esc"}, {"FLOW_RECORD", path}});
  EXPECT_EQ(result.exit_code, 4);
  EXPECT_EQ(result.err, "pc_demo: cannot write \"" + path + "\": File too large\n");
  // Empty means that neither the recording nor a temporary under another name remains.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_P(VideoRecorderTest, ASecondStopSignalLeavesNoFileBehind) {
  // Captures get a folder of their own, so that dir holds only what the recorder puts there and
  // can be expected to be empty.
  const std::string captures = flowtest::MakeTempDir();
  // At 20 frames a second Esc at frame 1000 would come after 50 s, while the signals wait for the
  // capture of frame 7, about 0.35 s in. They therefore land in the middle of the recording.
  const auto result = flowtest::RunProgram(
      PC_DEMO_PATH,
      {{"FLOW_SPEED", "20"},
       {"FLOW_KEYS", "1000:Esc"},
       {"FLOW_RECORD", path},
       {"FLOW_CAPTURE", captures},
       {"FLOW_CAPTURE_FRAMES", "7"}},
      std::chrono::seconds(20), flowtest::TwoStopSignalsAtOnce(captures + "/pc_demo-7.png"));
  // The two signals are sent together, so either may be the one that the exit code reports.
  EXPECT_TRUE(result.exit_code == 128 + SIGINT || result.exit_code == 128 + SIGTERM)
      << result.exit_code;
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

// The second signal while the encoder empties itself at the end of a long recording: the
// recording is finished or gone, and the temporary with it, wherever the second one lands.
TEST_P(VideoRecorderTest, ASecondStopSignalDuringTheLastWritesLeavesNoTemporary) {
  // The first once frame 1000 is captured, the second 10 ms later, as the last frames are
  // written.
  const std::string captures = flowtest::MakeTempDir(), frame = captures + "/pc_demo-1000.png";
  const auto result = flowtest::RunProgram(
      PC_DEMO_PATH,
      {{"FLOW_SPEED", "max"},
       {"FLOW_KEYS", "1000000:Esc"},
       {"FLOW_RECORD", path},
       {"FLOW_CAPTURE", captures},
       {"FLOW_CAPTURE_FRAMES", "1000"}},
      std::chrono::seconds(30), {{frame, SIGINT}, {frame, SIGINT, std::chrono::milliseconds(10)}});
  // 0 means that the first signal's orderly stop was completed; 128 + SIGINT means that the second
  // one cut it short.
  EXPECT_TRUE(result.exit_code == 0 || result.exit_code == 128 + SIGINT) << result.exit_code;
  // The finished recording is the one name allowed here; an empty folder passes too.
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(entry.path(), path) << "left behind";
  // Only an orderly end promises a recording, which must then be there and hold frames.
  if (result.exit_code == 0) {
    EXPECT_FALSE(flowtest::ReadVideo(path, {}).shown_at.empty());
  }
}

TEST_P(VideoRecorderTest, AHeadlessRunAtFlowSpeedIsSeventyFramesASecondAllTheSame) {
  struct Case {
    std::string speed;
    int frames;
    std::size_t video_frames;
  };
  // The recording has frames * 70 / speed frames: 10 * 70 / 35 = 20 and 20 * 70 / 140 = 10. At
  // "max" there is no rate to convert from, and each frame is recorded once.
  const std::vector<Case> cases = {
      {"35", 10, 20},   // each frame twice
      {"140", 20, 10},  // every other frame
      {"max", 25, 25},  // one to one
  };
  // The cases share one path, so each run after the first also has to replace an existing
  // recording.
  for (const Case& c : cases) {
    const auto result =
        flowtest::RunProgram(PC_DEMO_PATH, {{"FLOW_KEYS", std::to_string(c.frames) + ":Esc"},
                                            {"FLOW_SPEED", c.speed},
                                            {"FLOW_RECORD", path}});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    ExpectSeventyASecond(flowtest::ReadVideo(path, {}), c.video_frames);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, VideoRecorderTest, ::testing::Values(Mp4, WebM), NameOf);

// program is the name that the captures' file names begin with, and path is the executable to run.
struct EffectCase {
  const char* program;
  const char* path;
  Format format;
};

void PrintTo(const EffectCase& c, std::ostream* out) {
  *out << c.program << " " << c.format.ending;
}

class EffectVideoTest : public ::testing::TestWithParam<EffectCase> {};

TEST_P(EffectVideoTest, PlaysAsCapturedAt4To3WithinThirtyFiveDecibels) {
  constexpr int Frames = 1000;
  const EffectCase& c = GetParam();
  const std::string dir = flowtest::MakeTempDir();
  const std::string path = dir + "/run" + c.format.ending;
  // The frames captured are the same three that are decoded from the recording, so each can be
  // compared with its own PNG.
  const auto result = flowtest::RunProgram(c.path, {{"FLOW_KEYS", std::to_string(Frames) + ":Esc"},
                                                    {"FLOW_RECORD", path},
                                                    {"FLOW_CAPTURE", dir},
                                                    {"FLOW_CAPTURE_FRAMES", "1,100,1000"}});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const flowtest::DecodedVideo video = flowtest::ReadVideo(path, {1, 100, 1000});
  EXPECT_EQ(video.codec, c.format.codec);
  EXPECT_EQ(video.profile, c.format.profile);
  // Scaled by a whole multiple, shown 4:3: WebM gives the shown width in whole pixels.
  EXPECT_EQ(video.width % 320, 0);
  // Checks that both directions are scaled alike: a width of 1280 is 4 * 320 and needs a height of
  // 4 * 200 = 800.
  EXPECT_EQ(video.width / 320 * 200, video.height);
  EXPECT_NEAR(static_cast<double>(video.width) * video.aspect_num / video.aspect_den,
              video.height * 4.0 / 3, 0.5);
  if (c.format.format == host::outputs::VideoFormat::Mp4) {
    // Pixels 5 wide to 6 high turn 320x200 into 4:3, as 320 * 5 / 6 = 266.67 and 200 * 4 / 3 =
    // 266.67.
    EXPECT_EQ(std::pair(video.aspect_num, video.aspect_den), std::pair(5, 6));
  }
  EXPECT_EQ(video.colours, c.format.colours);
  ExpectSeventyASecond(video, Frames);
  for (int n : {1, 100, 1000}) {
    const flowtest::IndexedImage capture =
        flowtest::ReadIndexedPng(dir + "/" + c.program + "-" + std::to_string(n) + ".png");
    EXPECT_GE(flowtest::Psnr(flowtest::Shown(capture.pixels, capture.palette), video.samples.at(n)),
              35)
        << c.program << " frame " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, EffectVideoTest,
                         ::testing::Values(EffectCase{"flow32", FLOW32_PATH, Mp4},
                                           EffectCase{"flow32", FLOW32_PATH, WebM},
                                           EffectCase{"flow16", FLOW16_PATH, Mp4},
                                           EffectCase{"flow16", FLOW16_PATH, WebM}),
                         [](const ::testing::TestParamInfo<EffectCase>& info) {
                           // Joins program and format, as in "flow32_mp4", because each program
                           // appears twice and test names must be unique.
                           return std::string(info.param.program) + "_" +
                                  (info.param.format.ending + 1);
                         });

}  // namespace
