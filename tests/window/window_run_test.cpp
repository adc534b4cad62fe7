// The programs in a real SDL window on a private X server: what it shows, keys, pacing, closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "background_program.h"
#include "gif_reading.h"
#include "images.h"
#include "run_program.h"
#include "screenshots.h"
#include "virtual_display.h"
#include "wait_for.h"

namespace {

using namespace std::chrono_literals;
using flowtest::BackgroundProgram;
using flowtest::ColourShares;
using flowtest::RgbImage;
using flowtest::ShowsTheEffect;

constexpr auto WindowTimeout = 10s;
constexpr auto EffectTimeout = 20s;
constexpr auto ExitTimeout = 20s;

// The window's pixels that are not those of `screen` (a capture) at three times its size, as a
// window of FLOW_SCALE=3 and FLOW_ASPECT=square shows it.
int WrongPixelsAtThreeTimes(const RgbImage& shot, const flowtest::IndexedImage& screen) {
  if (shot.width != 3 * screen.width || shot.height != 3 * screen.height)
    return shot.width * shot.height;
  int wrong = 0;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const auto& rgb = screen.palette[screen.pixels[(y / 3) * screen.width + x / 3]];
      const uint32_t expected = uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
      wrong += shot.pixels[static_cast<std::size_t>(y) * shot.width + x] != expected;
    }
  }
  return wrong;
}

// <program>-<frame>.png, as F12 and FLOW_CAPTURE_FRAMES name a capture.
bool IsFrameCapture(const std::string& file_name, const std::string& program) {
  const std::string prefix = program + "-", suffix = ".png";
  if (!file_name.starts_with(prefix) || !file_name.ends_with(suffix))
    return false;
  const std::string frame =
      file_name.substr(prefix.size(), file_name.size() - prefix.size() - suffix.size());
  return !frame.empty() && frame.find_first_not_of("0123456789") == std::string::npos;
}

// The heights of the runs of lit rows and of the dark rows between them, top to bottom; a row is
// lit when any of its pixels is.
std::vector<int> RowRuns(const RgbImage& image, bool lit_runs) {
  std::vector<int> runs;
  bool previous = false;
  int first_lit = -1;
  for (int y = 0; y < image.height; ++y) {
    bool lit = false;
    for (int x = 0; x < image.width && !lit; ++x)
      lit = image.pixels[static_cast<std::size_t>(y) * image.width + x] != 0;
    if (lit && first_lit < 0)
      first_lit = y;
    if (first_lit >= 0 && (y == first_lit || lit != previous) && lit == lit_runs)
      runs.push_back(0);
    if (first_lit >= 0 && lit == lit_runs)
      ++runs.back();
    previous = lit;
  }
  if (!lit_runs && !runs.empty())
    runs.pop_back();  // the bar below the picture
  return runs;
}

class WindowRunTest : public ::testing::Test {
 protected:
  explicit WindowRunTest(const std::vector<std::string>& server_options = {})
      : display(server_options) {}

  unsigned long WaitForWindow(const char* title, BackgroundProgram& program) {
    const unsigned long window = display.WaitForWindow(title, WindowTimeout);
    EXPECT_NE(window, 0u) << "no window titled " << title << "; " << program.Err();
    return window;
  }

  // The first screenshot for which `shows` holds, or the last one taken, which the caller judges.
  RgbImage WaitForPicture(unsigned long window, const std::function<bool(const RgbImage&)>& shows) {
    RgbImage shot;
    static_cast<void>(flowtest::WaitFor(
        "the window's picture",
        [&] {
          shot = display.Screenshot(window);
          return shows(shot);
        },
        EffectTimeout, 100ms));
    return shot;
  }
  RgbImage WaitForEffect(unsigned long window) { return WaitForPicture(window, ShowsTheEffect); }
  // The first screenshot that shows `screen` at three times its size, or the last one taken.
  RgbImage WaitForScreen(unsigned long window, const flowtest::IndexedImage& screen) {
    return WaitForPicture(
        window, [&](const RgbImage& shot) { return WrongPixelsAtThreeTimes(shot, screen) == 0; });
  }

  // The capture F12 writes into FLOW_CAPTURE (`dir`), the only one there.
  std::filesystem::path WaitForSnapshot(const char* program) {
    std::filesystem::path capture;
    EXPECT_TRUE(flowtest::WaitFor("F12's capture", [&] {
      for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (IsFrameCapture(entry.path().filename().string(), program))
          capture = entry.path();
      }
      return !capture.empty();
    }));
    return capture;
  }

  bool Type(unsigned long window, const std::string& keys) {
    return display.Xdotool("windowfocus --sync " + std::to_string(window) + " key " + keys);
  }

  flowtest::VirtualDisplay display;
  std::string dir = flowtest::MakeTempDir();
  std::string report = dir + "/report.json";
};

TEST_F(WindowRunTest, Flow32ShowsTheEffectFittedToTheScreenAndEndsOnEscape) {
  BackgroundProgram program(FLOW32_PATH, display.name(), {{"FLOW_REPORT", report}});
  const unsigned long window = WaitForWindow("flow32", program);
  ASSERT_NE(window, 0u);
  const RgbImage shot = WaitForEffect(window);
  const ColourShares shares = Shares(shot);
  ASSERT_TRUE(ShowsTheEffect(shot))
      << "lit " << shares.lit << ", red " << shares.red << ", yellow " << shares.yellow;
  // The largest whole multiple of the rows that fits 1024x768, with no window manager's frame.
  EXPECT_EQ(shot.width, 800);
  EXPECT_EQ(shot.height, 600);

  ASSERT_TRUE(Type(window, "Escape"));
  ASSERT_EQ(program.WaitForExit(ExitTimeout), 0) << program.Err();
  EXPECT_EQ(program.Out(), "");
  EXPECT_EQ(program.Err(), "");
  const nlohmann::json r = flowtest::ReadJson(report);
  EXPECT_EQ(r["program"], "flow32");
  EXPECT_EQ(r["exit_code"], 0);
  EXPECT_EQ(r["video_mode"], 3);
  EXPECT_EQ(r["port60"], 0x81);
  EXPECT_TRUE(r["keyboard_buffer"].empty());  // the exit took the Esc keystroke
}

// A desktop's screen, with a window manager's frame around the window.
class DesktopWindowTest : public WindowRunTest {
 protected:
  DesktopWindowTest() : WindowRunTest({"-screen", "0", "1920x1080x24"}) {
    display.StartWindowManager();
  }
};

TEST_F(DesktopWindowTest, TheWindowIsThePictureAtTheLargestMultipleThatFitsWithItsFrame) {
  // What standard error says: the room the frame leaves depends on the window manager's theme.
  const struct {
    const char* scale;  // none: the default
    std::string note_start, note_end;
  } cases[] = {{nullptr, "", ""},
               {"16", "flow32: scale 16 (4267x3200) is larger than the ",
                " the screen has room for; scale 5 (1333x1000) is used\n"}};
  for (const auto& c : cases) {
    flowtest::SettingList settings;
    if (c.scale != nullptr)
      settings.push_back({"FLOW_SCALE", c.scale});
    BackgroundProgram program(FLOW32_PATH, display.name(), settings);
    const unsigned long window = WaitForWindow("flow32", program);
    ASSERT_NE(window, 0u);
    // 1000 rows and a frame fit in 1080; the picture fills the window to its edges.
    const RgbImage shot = WaitForEffect(window);
    EXPECT_EQ(shot.width, 1333);
    EXPECT_EQ(shot.height, 1000);
    ASSERT_TRUE(ShowsTheEffect(shot));
    program.Signal(SIGTERM);
    ASSERT_EQ(program.WaitForExit(ExitTimeout), 0) << program.Err();
    const std::string err = program.Err();
    EXPECT_TRUE(err.starts_with(c.note_start) && err.ends_with(c.note_end) &&
                std::ranges::count(err, '\n') == (c.scale != nullptr))
        << err;
  }
}

TEST_F(WindowRunTest, Flow16ShowsTheEffectAtTheScaleAskedAndLeavesTheKeyThatEndedIt) {
  BackgroundProgram program(
      FLOW16_PATH, display.name(),
      {{"FLOW_REPORT", report}, {"FLOW_SCALE", "3"}, {"FLOW_ASPECT", "square"}});
  const unsigned long window = WaitForWindow("flow16", program);
  ASSERT_NE(window, 0u);
  const RgbImage shot = WaitForEffect(window);
  ASSERT_TRUE(ShowsTheEffect(shot));
  EXPECT_EQ(shot.width, 960);
  EXPECT_EQ(shot.height, 600);

  ASSERT_TRUE(Type(window, "a"));
  ASSERT_EQ(program.WaitForExit(ExitTimeout), 0) << program.Err();
  EXPECT_EQ(program.Err(), "");
  const nlohmann::json r = flowtest::ReadJson(report);
  EXPECT_EQ(r["program"], "flow16");
  EXPECT_EQ(r["exit_code"], 0);
  EXPECT_EQ(r["keyboard_buffer"], std::vector<int>{0x1E61});
}

TEST_F(WindowRunTest, Flow16sScanlinesAreAllOfOneHeightAsTheWindowIsResized) {
  BackgroundProgram program(FLOW16_PATH, display.name(), {{"FLOW_SCALE", "3"}});
  const unsigned long window = WaitForWindow("flow16", program);
  ASSERT_NE(window, 0u);
  struct Size {
    int width, height, rows_per_line;
  };
  for (const Size size : {Size{960, 720, 3}, Size{1000, 625, 3}, Size{700, 500, 2}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    // At the corner, so that all of it is on the screen to be read.
    ASSERT_TRUE(display.Xdotool("windowmove --sync " + std::to_string(window) +
                                " 0 0 windowsize --sync " + std::to_string(window) + " " +
                                std::to_string(size.width) + " " + std::to_string(size.height)));
    // flow16 lights the even Screen rows only: each lit line as tall as the next, and the dark
    // ones between as tall or, where a whole Screen row is dark, a whole multiple of that.
    const auto lines_fit = [&](const RgbImage& shot) {
      const std::vector<int> lit = RowRuns(shot, true), dark = RowRuns(shot, false);
      return shot.height == size.height && lit.size() >= 80 &&
             std::ranges::count(lit, size.rows_per_line) == std::ssize(lit) &&
             std::ranges::all_of(dark, [&](int rows) { return rows % size.rows_per_line == 0; });
    };
    const RgbImage shot = WaitForPicture(window, lines_fit);
    EXPECT_TRUE(lines_fit(shot)) << shot.height << " rows; lit "
                                 << ::testing::PrintToString(RowRuns(shot, true)) << ", dark "
                                 << ::testing::PrintToString(RowRuns(shot, false));
  }
  program.Signal(SIGINT);
  ASSERT_EQ(program.WaitForExit(ExitTimeout), 0) << program.Err();
}

TEST_F(WindowRunTest, TheWindowsOwnKeysCaptureAndToggleFullScreenWithoutReachingTheProgram) {
  BackgroundProgram program(FLOW16_PATH, display.name(),
                            {{"FLOW_REPORT", report}, {"FLOW_CAPTURE", dir}});
  const unsigned long window = WaitForWindow("flow16", program);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(ShowsTheEffect(WaitForEffect(window)));

  ASSERT_TRUE(Type(window, "F12"));
  const std::filesystem::path capture = WaitForSnapshot("flow16");
  ASSERT_FALSE(capture.empty()) << program.Err();
  // The title tells what was saved, for a moment.
  EXPECT_NE(display.WaitForWindow("flow16 - saved " + capture.string(), WindowTimeout), 0u);
  ASSERT_TRUE(Type(window, "F11 F11 alt+Return alt+Return"));

  const unsigned long shown = display.WaitForWindow("flow16", WindowTimeout);
  ASSERT_TRUE(Type(shown, "a"));
  ASSERT_EQ(program.WaitForExit(ExitTimeout), 0) << program.Err();
  EXPECT_EQ(program.Err(), "");
  const nlohmann::json r = flowtest::ReadJson(report);
  // flow16 ends at the first key it reads: the 'a', so no window key reached it.
  EXPECT_EQ(r["keyboard_buffer"], std::vector<int>{0x1E61});
  // The same indexed image as FLOW_CAPTURE writes, with the DAC palette in 8-bit levels.
  const flowtest::IndexedImage image = flowtest::ReadIndexedPng(capture.string());
  EXPECT_EQ(image.width, 320);
  EXPECT_EQ(image.height, 200);
  ASSERT_EQ(image.palette.size(), 256u);
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) {
      const int level6 = r["palette"][i][c];
      EXPECT_EQ(image.palette[i][c], (level6 * 255 + 31) / 63) << "entry " << i;
    }
  }
}

TEST_F(WindowRunTest, AHeldKeyRepeatsItsMakeCodeUntilReleased) {
  BackgroundProgram program(FLOW32_PATH, display.name(), {{"FLOW_REPORT", report}});
  const unsigned long window = WaitForWindow("flow32", program);
  ASSERT_NE(window, 0u);
  // The X server's auto-repeat starts after about 0.66 s and then gives 25 a second: held 2 s (the
  // hold is what is tested, not a settling), the key fills the buffer's 15 places, which leaves the
  // Esc keystroke out (but not its codes at the port, which end flow32) unless the server was slow
  // to repeat.
  ASSERT_TRUE(display.Xdotool("windowfocus --sync " + std::to_string(window) +
                              " keydown a sleep 2 keyup a key Escape"));
  ASSERT_EQ(program.WaitForExit(ExitTimeout), 0) << program.Err();
  std::vector<int> buffer = flowtest::ReadJson(report)["keyboard_buffer"];
  if (!buffer.empty() && buffer.back() == 0x011B)
    buffer.pop_back();
  EXPECT_GE(buffer.size(), 3u);  // the exit took the first 'a'
  EXPECT_EQ(std::ranges::count(buffer, 0x1E61), std::ssize(buffer));
}

TEST_F(WindowRunTest, KeysHeldWhenTheFocusGoesAreReleased) {
  BackgroundProgram program(FLOW16_PATH, display.name(),
                            {{"FLOW_REPORT", report}, {"FLOW_CAPTURE", dir}});
  const unsigned long window = WaitForWindow("flow16", program);
  ASSERT_NE(window, 0u);
  // F12's capture, written once the window has taken the keys before it, says the Shift is down.
  ASSERT_TRUE(
      display.Xdotool("windowfocus --sync " + std::to_string(window) + " keydown shift key F12"));
  ASSERT_FALSE(WaitForSnapshot("flow16").empty()) << program.Err();
  // Shift goes up while another window has the focus: the program never sees that release.
  const unsigned long other = display.OpenOtherWindow();
  ASSERT_TRUE(display.Xdotool("windowfocus --sync " + std::to_string(other) + " keyup shift"));
  display.DestroyWindow(other);
  ASSERT_TRUE(Type(window, "a"));
  ASSERT_EQ(program.WaitForExit(ExitTimeout), 0) << program.Err();
  // A Shift still held on the PC would have made this 'A' (1E41h).
  EXPECT_EQ(flowtest::ReadJson(report)["keyboard_buffer"], std::vector<int>{0x1E61});
}

TEST_F(WindowRunTest, WhileTheProgramWaitsForAKeyTheWindowIsRedrawnAndCanBeClosed) {
  // The demo leaves its loop on the Esc release and then waits in the BIOS for a keystroke.
  BackgroundProgram program(PC_DEMO_PATH, display.name(),
                            {{"FLOW_REPORT", report},
                             {"FLOW_KEYS", "2:-Esc"},
                             {"FLOW_CAPTURE", dir},
                             {"FLOW_CAPTURE_FRAMES", "2"}});
  const unsigned long window = WaitForWindow("pc_demo", program);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(flowtest::WaitForFile(dir + "/pc_demo-2.png")) << program.Err();
  // The demo lights its whole Screen, and the picture is the whole window.
  const auto lit = [](const RgbImage& shot) { return Shares(shot).lit > 0.69; };
  ASSERT_TRUE(lit(WaitForPicture(window, lit)));
  ASSERT_TRUE(program.Running()) << program.Err();
  // Covering and uncovering the window leaves it to be drawn again.
  display.DestroyWindow(display.OpenOtherWindow());
  EXPECT_TRUE(lit(WaitForPicture(window, lit)));

  display.RequestClose(window);
  ASSERT_EQ(program.WaitForExit(ExitTimeout), 0) << program.Err();
  const nlohmann::json r = flowtest::ReadJson(report);
  EXPECT_EQ(r["frames"], 2);
  EXPECT_TRUE(r["keyboard_buffer"].empty());  // the wait took the Esc of the close
}

TEST_F(WindowRunTest, PauseHoldsTheProgramWhileTheWindowIsStillServedAndAStopStillEndsIt) {
  // At a whole scale of square pixels the window shows each pixel of the Screen as 3 by 3.
  BackgroundProgram program(FLOW16_PATH, display.name(),
                            {{"FLOW_REPORT", report},
                             {"FLOW_CAPTURE", dir},
                             {"FLOW_SCALE", "3"},
                             {"FLOW_ASPECT", "square"}});
  const unsigned long window = WaitForWindow("flow16", program);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(ShowsTheEffect(WaitForEffect(window)));

  ASSERT_TRUE(Type(window, "Pause"));
  EXPECT_EQ(display.WaitForWindow("flow16 (paused)", WindowTimeout), window) << "not told";
  // F12 saves the Screen as Pause holds it: the window comes to show just that, and shows it
  // again once uncovered.
  ASSERT_TRUE(Type(window, "F12"));
  const std::filesystem::path snapshot = WaitForSnapshot("flow16");
  ASSERT_FALSE(snapshot.empty()) << program.Err();
  const flowtest::IndexedImage screen = flowtest::ReadIndexedPng(snapshot.string());
  const RgbImage held = WaitForScreen(window, screen);
  ASSERT_EQ(WrongPixelsAtThreeTimes(held, screen), 0) << "the window shows no held picture";
  display.DestroyWindow(display.OpenOtherWindow());
  EXPECT_EQ(WrongPixelsAtThreeTimes(WaitForScreen(window, screen), screen), 0)
      << "the held picture changed";

  // The next key press lets it go on and is not stored, so it does not end flow16.
  ASSERT_TRUE(Type(window, "a"));
  EXPECT_EQ(display.WaitForWindow("flow16", WindowTimeout), window) << "still told paused";
  const auto moved = [&](const RgbImage& shot) { return shot.pixels != held.pixels; };
  EXPECT_TRUE(moved(WaitForPicture(window, moved))) << "it did not go on";
  ASSERT_TRUE(program.Running()) << program.Err();

  ASSERT_TRUE(Type(window, "Pause"));
  EXPECT_EQ(display.WaitForWindow("flow16 (paused)", WindowTimeout), window) << "not held";
  program.Signal(SIGTERM);
  ASSERT_EQ(program.WaitForExit(ExitTimeout), 0) << program.Err();
  EXPECT_EQ(program.Err(), "");
  EXPECT_EQ(flowtest::ReadJson(report)["keyboard_buffer"], std::vector<int>{0x011B});
}

// A window taken away from outside, and screens the window may not suit: each run ends, with at
// most one line, and a run that loses its window writes its outputs.
TEST(WindowGone, EachEndsWithOneLineAndACodeAndNeverHangs) {
  const struct {
    const char* what;
    std::vector<std::string> server_options;
    std::string xdotool;  // done to the window once it shows, or nothing
    std::vector<int> exit_codes;
    std::string says;  // the one line, or nothing
  } cases[] = {
      {"destroyed by another program",
       {},
       "windowclose",
       {1},
       "flow32: the window was destroyed by another program\n"},
      {"its client killed by the server", {}, "windowkill", {1}, ""},
      {"a screen of depth 16", {"-screen", "0", "1024x768x16"}, "", {0}, ""},
      {"a screen of depth 8", {"-screen", "0", "1024x768x8"}, "", {0, 1}, ""},
      {"a screen smaller than 320x200", {"-screen", "0", "300x180x24"}, "", {0}, ""},
      {"a screen of 200x150", {"-screen", "0", "200x150x24"}, "", {0}, ""},
      {"a screen of 200x150 at depth 16", {"-screen", "0", "200x150x16"}, "", {0}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    flowtest::VirtualDisplay display(c.server_options);
    const std::string dir = flowtest::MakeTempDir();
    // With no key from the test the run ends only by what is done to it, or at frame 200.
    BackgroundProgram program(FLOW32_PATH, display.name(),
                              {{"FLOW_REPORT", dir + "/report.json"},
                               {"FLOW_KEYS", c.xdotool.empty() ? "200:Esc" : ""},
                               {"FLOW_CAPTURE", dir},
                               {"FLOW_CAPTURE_FRAMES", "1"}});
    if (!c.xdotool.empty()) {
      const unsigned long window = display.WaitForWindow("flow32", WindowTimeout);
      ASSERT_NE(window, 0u) << program.Err();
      ASSERT_TRUE(flowtest::WaitForFile(dir + "/flow32-1.png")) << program.Err();
      ASSERT_TRUE(display.Xdotool(c.xdotool + " " + std::to_string(window)));
    }
    const int code = program.WaitForExit(EffectTimeout);
    EXPECT_NE(std::ranges::find(c.exit_codes, code), c.exit_codes.end())
        << code << ": " << program.Err();
    const std::string err = program.Err();
    EXPECT_LE(std::ranges::count(err, '\n'), 1) << err;
    if (!c.says.empty()) {
      EXPECT_EQ(err, c.says);
    }
    EXPECT_TRUE(code == 0 || !err.empty()) << "ended with " << code << " and no word";
    if (code == 0 || !c.xdotool.empty()) {
      EXPECT_TRUE(std::filesystem::exists(dir + "/report.json"));
    }
  }
}

TEST_F(WindowRunTest, LosingTheDisplayEndsWithOneLineAndCode1AndWritesTheOutputs) {
  const std::string gif = dir + "/run.gif";
  BackgroundProgram program(FLOW16_PATH, display.name(),
                            {{"FLOW_REPORT", report}, {"FLOW_RECORD", gif}});
  const unsigned long window = WaitForWindow("flow16", program);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(ShowsTheEffect(WaitForEffect(window)));
  display.StopServer();
  ASSERT_EQ(program.WaitForExit(ExitTimeout), 1) << program.Err();
  EXPECT_EQ(program.Err(), "flow16: the display " + display.name() + " went away\n");
  const nlohmann::json r = flowtest::ReadJson(report);
  EXPECT_EQ(r["exit_code"], 1);
  EXPECT_GT(r["frames"], 0);
  EXPECT_FALSE(flowtest::ReadGif(gif).frames.empty());
}

// Pictures drawn in the waits between polls as much as at them; none that was not shown.
TEST_F(WindowRunTest, ARecordingHoldsEachPictureTheWindowShowedAndNoOther) {
  const std::string gif = dir + "/run.gif";
  BackgroundProgram program(
      FLOW32_PATH, display.name(),
      {{"FLOW_KEYS", "320:Esc"}, {"FLOW_REPORT", report}, {"FLOW_RECORD", gif}});
  ASSERT_EQ(program.WaitForExit(EffectTimeout), 0) << program.Err();
  const nlohmann::json r = flowtest::ReadJson(report);
  const int shown = r["pictures_shown"];
  // At 70 polls a second on the server's 60 Hz refreshes, not every poll is shown.
  EXPECT_LT(shown, r["frames"].get<int>());
  EXPECT_GT(shown, 0);
  const flowtest::DecodedGif decoded = flowtest::ReadGif(gif);
  const int recorded = decoded.DistinctPictures();
  EXPECT_LE(recorded, shown);
  // A GIF holds at most one picture each 2 hundredths of a second. On a busy machine the pictures
  // come unevenly, so a tick may hold the same picture as the one before: a quarter is left for
  // that, far from the handful a recording that missed what the window showed would hold.
  const int ticks = decoded.TotalDelayCs() / 2;
  EXPECT_GE(recorded, std::min(shown, ticks) * 3 / 4)
      << "pictures shown are missing from the recording";
}

TEST_F(WindowRunTest, PicturesArePresentedInStepWithTheDisplayAtMostOnceARefresh) {
  // At 70 frames a second on the server's 60 Hz refreshes.
  BackgroundProgram program(FLOW16_PATH, display.name(), {{"FLOW_SPEED", "70"}});
  const unsigned long window = WaitForWindow("flow16", program);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(ShowsTheEffect(WaitForEffect(window)));
  const std::vector<uint64_t> refreshes = display.PresentedRefreshes(window, 30, EffectTimeout);
  ASSERT_EQ(refreshes.size(), 30u) << "the pictures were not presented at refreshes";
  for (std::size_t i = 1; i < refreshes.size(); ++i)
    EXPECT_LT(refreshes[i - 1], refreshes[i]) << "two pictures in one refresh";
}

// A server as on the desktop, and one that shares no memory with its clients, as over a network:
// pictures cannot be presented in step with it, and go through the window's own surface.
enum class Server { Local, WithoutSharedMemory };

class WindowPictureTest : public WindowRunTest, public ::testing::WithParamInterface<Server> {
 protected:
  WindowPictureTest()
      : WindowRunTest(GetParam() == Server::Local
                          ? std::vector<std::string>{}
                          : std::vector<std::string>{"-extension", "MIT-SHM"}) {}
};

TEST_P(WindowPictureTest, TheWindowShowsEveryPixelOfTheScreenAtThreeTimesItsSize) {
  // flow32's picture stops changing by frame 634; at 700 frames a second that is soon.
  BackgroundProgram program(FLOW32_PATH, display.name(),
                            {{"FLOW_SCALE", "3"},
                             {"FLOW_ASPECT", "square"},
                             {"FLOW_SPEED", "700"},
                             {"FLOW_CAPTURE", dir},
                             {"FLOW_CAPTURE_FRAMES", "700"}});
  const unsigned long window = WaitForWindow("flow32", program);
  ASSERT_NE(window, 0u);
  const std::string capture = dir + "/flow32-700.png";
  ASSERT_TRUE(flowtest::WaitForFile(capture)) << program.Err();
  const flowtest::IndexedImage screen = flowtest::ReadIndexedPng(capture);
  // The picture stands still from long before frame 700, so the window comes to show it.
  const RgbImage shot = WaitForScreen(window, screen);
  ASSERT_EQ(shot.width, 960);
  ASSERT_EQ(shot.height, 600);
  EXPECT_EQ(WrongPixelsAtThreeTimes(shot, screen), 0)
      << "window pixels that are not those of the Screen";
  program.Signal(SIGTERM);
  EXPECT_EQ(program.WaitForExit(ExitTimeout), 0) << program.Err();
}

INSTANTIATE_TEST_SUITE_P(PresentedOrDrawnIntoTheSurface, WindowPictureTest,
                         ::testing::Values(Server::Local, Server::WithoutSharedMemory),
                         [](const ::testing::TestParamInfo<Server>& info) {
                           return info.param == Server::Local ? "Local" : "WithoutSharedMemory";
                         });

enum class Stop { CloseTheWindow, CtrlC };

class WindowStopTest : public WindowRunTest, public ::testing::WithParamInterface<Stop> {};

TEST_P(WindowStopTest, EndsThroughTheProgramsExitAtNoMoreThanSeventyFramesASecond) {
  const auto started = std::chrono::steady_clock::now();
  BackgroundProgram program(FLOW32_PATH, display.name(),
                            {{"FLOW_REPORT", report},
                             {"FLOW_SPEED", "70"},
                             {"FLOW_CAPTURE", dir},
                             {"FLOW_CAPTURE_FRAMES", "140"}});
  const unsigned long window = WaitForWindow("flow32", program);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(flowtest::WaitForFile(dir + "/flow32-140.png")) << program.Err();
  if (GetParam() == Stop::CloseTheWindow) {
    display.RequestClose(window);
  } else {
    program.Signal(SIGINT);
  }
  ASSERT_EQ(program.WaitForExit(ExitTimeout), 0) << program.Err();
  const std::chrono::duration<double> ran = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(program.Err(), "");
  const nlohmann::json r = flowtest::ReadJson(report);
  EXPECT_EQ(r["port60"], 0x81);
  // Frame N comes (N - 1) / 70 s after the first or later, and the stop's Esc press and release
  // two polls after it at once: a busy machine runs slower, never faster. The pacing itself is
  // tested on a clock the test moves.
  EXPECT_GE(r["frames"].get<double>(), 142);
  EXPECT_LE(r["frames"].get<double>(), 70 * ran.count() + 3);
}

INSTANTIATE_TEST_SUITE_P(CloseOrCtrlC, WindowStopTest,
                         ::testing::Values(Stop::CloseTheWindow, Stop::CtrlC),
                         [](const auto& info) {
                           return info.param == Stop::CloseTheWindow ? "CloseTheWindow" : "CtrlC";
                         });

class NoDisplayTest : public ::testing::TestWithParam<const char*> {};

TEST_P(NoDisplayTest, EndsWithOneLineAndCode1AndWritesNothing) {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    unsetenv(variable);
  }
  const std::string dir = flowtest::MakeTempDir();
  // Standard output is a pipe, so `auto` has no terminal to fall back to either.
  const auto result = flowtest::RunProgram(
      FLOW32_PATH,
      {{"FLOW_VIDEO", GetParam()}, {"FLOW_REPORT", dir + "/report.json"}, {"FLOW_CAPTURE", dir}});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(result.err.starts_with(
      "flow32: no window could be opened (no display: DISPLAY and WAYLAND_DISPLAY are not set)"))
      << result.err;
  EXPECT_TRUE(
      result.err.ends_with("); --video=terminal shows it in a terminal, "
                           "--video=headless --keys=100:Esc runs without showing it\n"))
      << result.err;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

INSTANTIATE_TEST_SUITE_P(WindowAndAuto, NoDisplayTest, ::testing::Values("window", "auto"));

}  // namespace

// Study mode: each frame reached by a key, forward, back, by number and home, where flow32's run
// has come to repeat itself, and across a --loop start again, is the headless run's frame of that
// number, in F12's capture and in the window, and no key reaches the program.
struct StudyCase {
  const char* path;
  const char* program;
  std::vector<std::pair<std::string, std::string>> settings;  // --study among them
  std::vector<std::pair<std::string, uint64_t>> steps;        // keys typed, frame then held
  const char* ending_key;                                     // once study mode is left
};

TEST_F(WindowRunTest, StudyModeHoldsExactlyTheFrameItNames) {
  const StudyCase cases[] = {
      {FLOW32_PATH,
       "flow32",
       {{"FLOW_STUDY", "150"}},
       {{"", 150},
        {"Left", 149},
        {"g 6 3 3 Return", 633},
        {"Home", 1},
        {"shift+Right", 11},
        {"g 5 0 0 0 Return", 5000}},
       "Escape"},
      {FLOW16_PATH,
       "flow16",
       {{"FLOW_STUDY", "2000"}},
       {{"", 2000}, {"Left", 1999}, {"g 4 5 0 0 Return", 4500}},
       "a"},
      // flow32's picture settles and the program starts again after frames 352 and 704.
      {FLOW32_PATH,
       "flow32",
       {{"FLOW_STUDY", "400"}, {"FLOW_LOOP", "yes"}},
       {{"", 400}, {"Page_Up", 330}, {"g 7 1 0 Return", 710}},
       "Escape"},
  };
  for (const StudyCase& c : cases) {
    SCOPED_TRACE(c.program + std::string(" ") + c.settings.front().second);
    // The frames as a headless run captures them.
    std::string frames;
    uint64_t last = 0;
    for (const auto& step : c.steps) {
      frames += (frames.empty() ? "" : ",") + std::to_string(step.second);
      last = std::max(last, step.second);
    }
    const std::string headless = flowtest::MakeTempDir();
    flowtest::SettingList headless_settings = {{"FLOW_VIDEO", "headless"},
                                               {"FLOW_CAPTURE", headless},
                                               {"FLOW_CAPTURE_FRAMES", frames},
                                               {"FLOW_KEYS", std::to_string(last + 1) + ":Esc"}};
    for (const auto& setting : c.settings) {
      if (setting.first != "FLOW_STUDY")
        headless_settings.push_back(setting);
    }
    ASSERT_EQ(flowtest::RunProgram(c.path, headless_settings).exit_code, 0);

    const std::string studied = flowtest::MakeTempDir();
    flowtest::SettingList window_settings = {{"FLOW_SCALE", "3"},
                                             {"FLOW_ASPECT", "square"},
                                             {"FLOW_LOOK", "pixels"},
                                             {"FLOW_CAPTURE", studied},
                                             {"FLOW_REPORT", report}};
    window_settings.insert(window_settings.end(), c.settings.begin(), c.settings.end());
    BackgroundProgram program(c.path, display.name(), window_settings);
    const auto held_title = [&](uint64_t frame) {
      return c.program + std::string(" - frame ") + std::to_string(frame) + " (study)";
    };
    const unsigned long window =
        display.WaitForWindow(held_title(c.steps.front().second), WindowTimeout);
    ASSERT_NE(window, 0u) << program.Err();
    // The pointer away from the picture, where the inspector would write over it.
    ASSERT_TRUE(display.Xdotool("mousemove 0 0"));
    for (const auto& [keys, frame] : c.steps) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      ASSERT_TRUE(keys.empty() || Type(window, keys));
      ASSERT_EQ(display.WaitForWindow(held_title(frame), WindowTimeout), window) << program.Err();
      ASSERT_TRUE(Type(window, "F12"));
      const std::string name = "/" + std::string(c.program) + "-" + std::to_string(frame) + ".png";
      ASSERT_TRUE(flowtest::WaitForFile(studied + name)) << program.Err();
      const flowtest::IndexedImage capture = flowtest::ReadIndexedPng(studied + name);
      const flowtest::IndexedImage expected = flowtest::ReadIndexedPng(headless + name);
      EXPECT_EQ(capture.pixels, expected.pixels);
      EXPECT_EQ(capture.palette, expected.palette);
      EXPECT_EQ(WrongPixelsAtThreeTimes(WaitForScreen(window, expected), expected), 0);
    }
    // Esc leaves study mode, and the program, which no key reached, runs on to its own key.
    ASSERT_TRUE(Type(window, "Escape"));
    ASSERT_NE(display.WaitForWindow(c.program, WindowTimeout), 0u);
    ASSERT_TRUE(Type(window, c.ending_key));
    ASSERT_EQ(program.WaitForExit(ExitTimeout), 0) << program.Err();
    EXPECT_EQ(program.Err(), "");
    const nlohmann::json r = flowtest::ReadJson(report);
    EXPECT_GT(r["frames"], c.steps.back().second);
    if (std::string(c.program) == "flow16") {
      EXPECT_EQ(r["keyboard_buffer"], std::vector<int>{0x1E61});  // the 'a' alone
    }
  }
}

// Study mode's overlays and split view are the window's alone: F12's capture, made while one is
// shown, holds the Screen, and so does every picture of the run's recording.
TEST_F(WindowRunTest, ACaptureAndARecordingMadeWhileAnOverlayShowsHoldTheScreen) {
  const std::string gif = dir + "/run.gif";
  const flowtest::IndexedImage expected =
      flowtest::ReadIndexedPng(std::string(GOLDEN_DIR) + "/flow32-200.png");
  BackgroundProgram program(FLOW32_PATH, display.name(),
                            {{"FLOW_STUDY", "200"},
                             {"FLOW_SCALE", "3"},
                             {"FLOW_ASPECT", "square"},
                             {"FLOW_LOOK", "pixels"},
                             {"FLOW_CAPTURE", dir},
                             {"FLOW_RECORD", gif}});
  const unsigned long window = WaitForWindow("flow32 - frame 200 (study)", program);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(Type(window, "o o v"));  // the neighbour counts right of a divider
  const RgbImage shot = WaitForPicture(window, [&](const RgbImage& picture) {
    return WrongPixelsAtThreeTimes(picture, expected) > 0;
  });
  ASSERT_GT(WrongPixelsAtThreeTimes(shot, expected), 0) << "no overlay was shown";
  ASSERT_TRUE(Type(window, "F12"));
  ASSERT_TRUE(flowtest::WaitForFile(dir + "/flow32-200.png")) << program.Err();
  const flowtest::IndexedImage capture = flowtest::ReadIndexedPng(dir + "/flow32-200.png");
  EXPECT_EQ(capture.pixels, expected.pixels);
  EXPECT_EQ(capture.palette, expected.palette);
  ASSERT_TRUE(Type(window, "Escape"));
  ASSERT_NE(display.WaitForWindow("flow32", WindowTimeout), 0u);
  ASSERT_TRUE(Type(window, "Escape"));
  ASSERT_EQ(program.WaitForExit(ExitTimeout), 0) << program.Err();

  const std::set<flowtest::Colour> palette(expected.palette.begin(), expected.palette.end());
  const flowtest::DecodedGif decoded = flowtest::ReadGif(gif);
  ASSERT_FALSE(decoded.frames.empty());
  for (const flowtest::GifFrame& frame : decoded.frames) {
    for (const flowtest::Colour& colour : frame.picture)
      ASSERT_TRUE(palette.contains(colour))
          << "a colour of no palette entry, at " << frame.start_cs;
  }
}
