// The programs as screensavers on a private X server: run by XScreenSaver in its window and
// ended by it, and drawing into a window given by its number.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "background_program.h"
#include "end_process.h"
#include "gif_reading.h"
#include "run_program.h"
#include "virtual_display.h"
#include "wait_for.h"

namespace {

using namespace std::chrono_literals;
using flowtest::RgbImage;
using Clock = std::chrono::steady_clock;

constexpr auto StartTimeout = 20s;
constexpr auto EndTimeout = 5s;
// XScreenSaver will not run hacks as root: as root the test runs it as nobody.
constexpr int Nobody = 65534;

bool Installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Where the effect's lit pixels reach, and their share.
struct LitArea {
  double share = 0;
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive
};

LitArea Lit(const RgbImage& image) {
  LitArea area{0, image.width, image.height, -1, -1};
  int lit = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // The effect's dark red, red, yellow and white; the bars around a picture are black.
      if ((image.pixels[static_cast<std::size_t>(y) * image.width + x] >> 16 & 0xFF) < 0x40)
        continue;
      ++lit;
      area.left = std::min(area.left, x);
      area.right = std::max(area.right, x);
      area.top = std::min(area.top, y);
      area.bottom = std::max(area.bottom, y);
    }
  }
  area.share = image.pixels.empty() ? 0 : static_cast<double>(lit) / image.pixels.size();
  return area;
}

// The effect's own dark edges may leave a few rows and columns of the picture unlit.
constexpr int EdgeSlack = 20;

bool Covers(const LitArea& area, const LitArea& picture) {
  return std::abs(area.left - picture.left) <= EdgeSlack &&
         std::abs(area.top - picture.top) <= EdgeSlack &&
         std::abs(area.right - picture.right) <= EdgeSlack &&
         std::abs(area.bottom - picture.bottom) <= EdgeSlack;
}

// The first screenshot of `window` whose lit pixels cover `picture`, or the last one taken.
LitArea WaitForPicture(flowtest::VirtualDisplay& display, unsigned long window,
                       const LitArea& picture) {
  LitArea area;
  // The caller judges the area it is given, and says where it was.
  static_cast<void>(flowtest::WaitFor(
      "the picture over the window",
      [&] {
        area = Lit(display.Screenshot(window));
        return Covers(area, picture);
      },
      StartTimeout, 100ms));
  return area;
}

std::string Where(const LitArea& area) {
  return "lit " + std::to_string(area.share) + " from " + std::to_string(area.left) + "," +
         std::to_string(area.top) + " to " + std::to_string(area.right) + "," +
         std::to_string(area.bottom);
}

// The processes, not yet ended (a zombie has), whose program is the file `path`.
std::vector<pid_t> ProcessesOf(const std::string& path) {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path() / "exe", error) != path)
      continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const auto state = line.rfind(')');
    if (state != std::string::npos && state + 2 < line.size() && line[state + 2] != 'Z')
      found.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return found;
}

class ScreensaverTest : public ::testing::TestWithParam<const char*> {
 protected:
  // 1280x1024: the picture fills its width at 4:3, with no whole multiple of the rows.
  ScreensaverTest() : display({"-screen", "0", "1280x1024x24"}) {}
  ~ScreensaverTest() override {
    if (saver_ > 0) {
      kill(saver_, SIGTERM);
      // Seen: XScreenSaver never ending on SIGTERM, which is not the program's fault.
      static_cast<void>(flowtest::EndProcess(saver_));
    }
  }

  // Runs `arguments` as XScreenSaver's user, with only the variables it needs; waits for it to
  // end unless `background`, and gives its exit code or, in the background, its process.
  int Run(std::vector<std::string> arguments, bool background) {
    if (geteuid() == 0) {
      arguments.insert(arguments.begin(), {"setpriv", "--reuid=" + std::to_string(Nobody),
                                           "--regid=" + std::to_string(Nobody), "--clear-groups"});
    }
    const pid_t pid = fork();
    if (pid == 0) {
      const int log =
          open((dir + "/xscreensaver.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      dup2(log, STDOUT_FILENO);
      dup2(log, STDERR_FILENO);
      std::string home = "HOME=" + dir + "/home", x = "DISPLAY=" + display.name();
      char* environment[] = {home.data(), x.data(), const_cast<char*>("PATH=/usr/bin:/bin"),
                             nullptr};
      std::vector<char*> argv;
      for (std::string& argument : arguments)
        argv.push_back(argument.data());
      argv.push_back(nullptr);
      execvpe(argv[0], argv.data(), environment);
      _exit(127);
    }
    if (background)
      return pid;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // A copy of the program where XScreenSaver's user may run it, listed in its settings.
  std::string InstallHack(const std::string& program) {
    const std::string bin = dir + "/bin", home = dir + "/home";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(home);
    const std::string hack = bin + "/" + std::filesystem::path(program).filename().string();
    std::filesystem::copy_file(program, hack);
    // With its modules, at the same path from it as in the build.
    std::filesystem::copy(std::filesystem::path(program).parent_path() / "../lib", dir + "/lib",
                          std::filesystem::copy_options::recursive);
    for (const std::string& path : {dir, bin, hack})
      chmod(path.c_str(), 0755);
    std::ofstream(home + "/.xscreensaver")
        << "mode: one\nselected: 0\ntimeout: 0:30:00\nlock: False\nsplash: False\n"
           "fade: False\nunfade: False\nprograms: "
        << hack << " --root \\n\n";
    if (geteuid() == 0 && chown(home.c_str(), Nobody, Nobody) != 0)
      ADD_FAILURE() << "cannot give " << home << " to nobody";
    return hack;
  }

  flowtest::VirtualDisplay display;
  std::string dir = flowtest::MakeTempDir();
  pid_t saver_ = -1;
};

TEST_P(ScreensaverTest, XScreenSaverRunsItOverTheWholeScreenAndEndsItAtOnce) {
  if (!Installed("xscreensaver") || !Installed("xscreensaver-command") ||
      (geteuid() == 0 && !Installed("setpriv")))
    GTEST_SKIP() << "XScreenSaver is not installed (scripts/install-deps.sh test)";
  const std::string hack = InstallHack(GetParam());
  saver_ = Run({"xscreensaver", "-no-splash", "-verbose"}, true);
  // The daemon answers once it has started.
  ASSERT_TRUE(flowtest::WaitFor(
      "XScreenSaver to take -activate",
      [&] {
        return Run({"xscreensaver-command", "-activate"}, false) == 0;
      },
      StartTimeout, 100ms));

  // 1280x960, centred, where whole rows would give 1067x800.
  const LitArea area = WaitForPicture(display, display.Root(), {0, 0, 32, 1279, 991});
  EXPECT_TRUE(Covers(area, {0, 0, 32, 1279, 991})) << Where(area);
  EXPECT_GT(area.share, 0.3) << Where(area);
  const std::vector<pid_t> running = ProcessesOf(hack);
  ASSERT_EQ(running.size(), 1u) << "the hack is not running; see " << dir << "/xscreensaver.log";

  const auto asked = Clock::now();
  ASSERT_EQ(Run({"xscreensaver-command", "-deactivate"}, false), 0);
  EXPECT_TRUE(flowtest::WaitFor(
      "the hack to end", [&] { return ProcessesOf(hack).empty(); }, EndTimeout, 5ms));
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked);
  RecordProperty("ended_after_ms", static_cast<int>(took.count()));
  std::printf("%s ended %lld ms after the screensaver was deactivated\n",
              std::filesystem::path(hack).filename().c_str(), static_cast<long long>(took.count()));
}

INSTANTIATE_TEST_SUITE_P(Programs, ScreensaverTest, ::testing::Values(FLOW32_PATH, FLOW16_PATH),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::filesystem::path(info.param).filename().string();
                         });

class OtherWindowTest : public ::testing::Test {
 protected:
  flowtest::VirtualDisplay display;
};

TEST_F(OtherWindowTest, ThePictureFillsTheGivenWindowFollowsItsSizeTakesNoKeysAndEndsOnSigterm) {
  const unsigned long window = display.OpenOtherWindow();  // 1024x768
  char id[16];
  std::snprintf(id, sizeof id, "0x%lx", window);
  flowtest::BackgroundProgram program(FLOW32_PATH, display.name(),
                                      {{"FLOW_WINDOW_ID", id}, {"FLOW_LOOK", "pixels"}});
  const LitArea whole_screen{0, 0, 0, 1023, 767};
  LitArea area = WaitForPicture(display, window, whole_screen);
  EXPECT_TRUE(Covers(area, whole_screen)) << Where(area) << "; " << program.Err();

  // Keys typed there are the screensaver's, not the program's.
  ASSERT_TRUE(display.Xdotool("key --window " + std::to_string(window) + " Escape"));
  // As large as XScreenSaver's preview allows: 520x390 in 695x390.
  display.ResizeWindow(window, 695, 390);
  const LitArea preview{0, 87, 0, 87 + 519, 389};
  area = WaitForPicture(display, window, preview);
  EXPECT_TRUE(Covers(area, preview)) << Where(area);
  EXPECT_TRUE(program.Running()) << program.Err();

  program.Signal(SIGTERM);
  EXPECT_EQ(program.WaitForExit(EndTimeout), 0) << program.Err();
  EXPECT_EQ(program.Err(), "");
  // The window is as the test made it: still there, as large as it was made.
  const RgbImage after = display.Screenshot(window);
  EXPECT_EQ(after.width, 695);
  EXPECT_EQ(after.height, 390);
}

// How much the rows of `image`'s `area` differ from the mean of the rows either side of them, in
// red levels: large where scanlines alternate with gaps, small where whole rows repeat.
double RowContrast(const RgbImage& image, const LitArea& area) {
  double sum = 0;
  int count = 0;
  for (int y = area.top + 1; y < area.bottom; ++y) {
    for (int x = area.left; x <= area.right; ++x) {
      const auto red = [&](int row) {
        return static_cast<double>(
            image.pixels[static_cast<std::size_t>(row) * image.width + x] >> 16 & 0xFF);
      };
      sum += std::abs(red(y) - (red(y - 1) + red(y + 1)) / 2);
      ++count;
    }
  }
  return count == 0 ? 0 : sum / count;
}

TEST_F(OtherWindowTest, InAPreviewOf390RowsCrtShowsItsScanlines) {
  const LitArea preview{0, 87, 0, 87 + 519, 389};
  std::map<std::string, double> contrast;
  for (const char* look : {"sharp", "crt"}) {
    // A window of its own, black until the program draws.
    const unsigned long window = display.OpenOtherWindow();
    display.ResizeWindow(window, 695, 390);
    char id[16];
    std::snprintf(id, sizeof id, "0x%lx", window);
    flowtest::BackgroundProgram program(FLOW32_PATH, display.name(),
                                        {{"FLOW_WINDOW_ID", id}, {"FLOW_LOOK", look}});
    const LitArea area = WaitForPicture(display, window, preview);
    ASSERT_TRUE(Covers(area, preview)) << look << ": " << Where(area) << "; " << program.Err();
    contrast[look] = RowContrast(display.Screenshot(window), area);
    program.Signal(SIGTERM);
    EXPECT_EQ(program.WaitForExit(EndTimeout), 0) << program.Err();
    display.DestroyWindow(window);
  }
  EXPECT_GT(contrast["crt"], 3 * contrast["sharp"] + 2)
      << "crt " << contrast["crt"] << ", sharp " << contrast["sharp"];
}

TEST_F(OtherWindowTest, ABadXScreenSaversWindowIsRefusedInOneLineWithNoControlByte) {
  setenv("DISPLAY", display.name().c_str(), 1);
  for (const std::string& value :
       {std::string("\x1b]0;x\a"), std::string("12\n34"), std::string(3000, '9')}) {
    setenv("XSCREENSAVER_WINDOW", value.c_str(), 1);
    const auto result =
        flowtest::RunProgram(FLOW32_PATH, {{"FLOW_ROOT", "yes"}, {"FLOW_VIDEO", "window"}});
    EXPECT_EQ(result.exit_code, 1) << result.err;
    EXPECT_NE(result.err.find("XSCREENSAVER_WINDOW must be"), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_LT(result.err.size(), 400u);
    EXPECT_TRUE(std::none_of(result.err.begin(), result.err.end() - 1, [](unsigned char c) {
      return c < 0x20 || c == 0x7F;
    })) << result.err;
  }
  unsetenv("XSCREENSAVER_WINDOW");
}

TEST_F(OtherWindowTest, WithoutXScreenSaversWindowRootDrawsIntoTheRootWindow) {
  unsetenv("XSCREENSAVER_WINDOW");
  flowtest::BackgroundProgram program(FLOW16_PATH, display.name(), {{"FLOW_ROOT", "yes"}});
  const LitArea whole_screen{0, 0, 0, 1023, 767};
  const LitArea area = WaitForPicture(display, display.Root(), whole_screen);
  EXPECT_TRUE(Covers(area, whole_screen)) << Where(area) << "; " << program.Err();
  program.Signal(SIGTERM);
  EXPECT_EQ(program.WaitForExit(EndTimeout), 0) << program.Err();
  EXPECT_EQ(program.Err(), "");
}

TEST_F(OtherWindowTest, AWindowOfAnySizeHasAPictureOfBoundedSizeAndSigtermEndsItAtOnce) {
  const unsigned long window = display.OpenOtherWindow(0xFFFFFF);  // white until drawn into
  char id[16];
  std::snprintf(id, sizeof id, "0x%lx", window);
  flowtest::BackgroundProgram program(FLOW32_PATH, display.name(),
                                      {{"FLOW_WINDOW_ID", id}, {"FLOW_LOOK", "crt"}});
  const LitArea whole_screen{0, 0, 0, 1023, 767};
  ASSERT_TRUE(Covers(WaitForPicture(display, display.Root(), whole_screen), whole_screen))
      << program.Err();
  // As large as X makes windows: the picture is centred far past the screen, which shows the
  // window's corner, white as the server uncovers it and black once the program has drawn the
  // window at its new size.
  display.ResizeWindow(window, 32767, 32767);
  LitArea corner;
  EXPECT_TRUE(flowtest::WaitFor(
      "the window's corner to be drawn black",
      [&] {
        corner = Lit(display.Screenshot(display.Root()));
        return corner.share == 0;
      },
      StartTimeout, 20ms))
      << Where(corner) << "; " << program.Err();
  const std::size_t peak = program.PeakMemory();
  EXPECT_LT(peak, std::size_t{200} << 20);
  RecordProperty("peak_memory_mb", static_cast<int>(peak >> 20));
  const auto asked = Clock::now();
  program.Signal(SIGTERM);
  EXPECT_EQ(program.WaitForExit(1s), 0) << program.Err();
  RecordProperty(
      "ended_after_ms",
      static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count()));
}

TEST_F(OtherWindowTest, TheRecordingAndTheReportHoldThePicturesDrawnIntoTheRootWindow) {
  unsetenv("XSCREENSAVER_WINDOW");
  const std::string folder = flowtest::MakeTempDir();
  // 300 frames at 70 a second, shown at the display's 60 Hz.
  flowtest::BackgroundProgram program(FLOW32_PATH, display.name(),
                                      {{"FLOW_ROOT", "yes"},
                                       {"FLOW_KEYS", "300:Esc"},
                                       {"FLOW_RECORD", folder + "/run.gif"},
                                       {"FLOW_REPORT", folder + "/run.json"}});
  ASSERT_EQ(program.WaitForExit(StartTimeout), 0) << program.Err();
  const int pictures = flowtest::ReadGif(folder + "/run.gif").DistinctPictures();
  EXPECT_GE(pictures, 100);
  std::ifstream report(folder + "/run.json");
  const std::string text((std::istreambuf_iterator<char>(report)),
                         std::istreambuf_iterator<char>());
  const std::size_t at = text.find("\"pictures_shown\": ");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_GE(std::stoi(text.substr(at + 18)), pictures) << text;
}

}  // namespace
