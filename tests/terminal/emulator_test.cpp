// The programs in real terminal emulators, as people start them: xterm and kitty on a private X
// server, foot on a headless sway; each in its own colours and in each asked for, judged by a
// screenshot of the emulator's window, and ended by Esc; and study mode's keys as each sends
// them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <tuple>
#include <utility>
#include <vector>

#include "headless_sway.h"
#include "platform/terminal/terminal_keys.h"
#include "run_program.h"
#include "screenshots.h"
#include "virtual_display.h"
#include "wait_for.h"

namespace {

using namespace std::chrono_literals;
using flowtest::RgbImage;

constexpr auto WindowTimeout = 20s;
constexpr auto PictureTimeout = 20s;
constexpr auto ExitTimeout = 20s;
constexpr const char* Title = "flow-in-emulator";

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

bool Installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Mostly lit in the palette's colours, which run from black through red and yellow to white (an
// emulator that scales an image blends them, and flow16's dark rows, into darker shades of
// them): a third of the pixels or more lit, and nearly all of those warm.
struct Light {
  double lit = 0, warm_of_lit = 0;
};

Light LightOf(const RgbImage& image) {
  int lit = 0, warm = 0;
  for (uint32_t pixel : image.pixels) {
    const int r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
    if (r + g + b <= 0x60)
      continue;
    ++lit;
    warm += r + 8 >= g && g + 8 >= b;
  }
  const double count = image.pixels.empty() ? 1 : static_cast<double>(image.pixels.size());
  return {lit / count, lit == 0 ? 0 : static_cast<double>(warm) / lit};
}

bool InThePalettesColours(const RgbImage& image) {
  const Light light = LightOf(image);
  return light.lit > 0.3 && light.warm_of_lit > 0.9;
}

// A terminal emulator started with a command, ended with the test.
class Emulator {
 public:
  Emulator(const std::vector<std::string>& command, const flowtest::SettingList& environment) {
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      for (const auto& [name, value] : environment)
        setenv(name.c_str(), value.c_str(), 1);
      std::vector<char*> argv;
      for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
  }
  ~Emulator() {
    if (pid_ > 0) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

 private:
  pid_t pid_ = -1;
};

using Case = std::tuple<std::string, std::string, std::string>;  // emulator, program, colours

class EmulatorTest : public ::testing::TestWithParam<Case> {
 protected:
  const std::string& EmulatorName() const { return std::get<0>(GetParam()); }
  const std::string& Program() const { return std::get<1>(GetParam()); }
  const std::string& Colours() const { return std::get<2>(GetParam()); }

  // What the emulator runs: the program, then its exit code into a file.
  std::string Command() const {
    const std::string path = Program() == "flow32" ? FLOW32_PATH : FLOW16_PATH;
    return "env -u TMUX FLOW_VIDEO=terminal FLOW_COLORS=" + Colours() + " " + path + " 2>" + dir +
           "/err; echo $? >" + dir + "/code";
  }

  // The exit code, once the program has ended; none after the wait, whose failure says so.
  std::optional<int> ExitCode() const {
    std::string code;
    const ::testing::AssertionResult ended = flowtest::WaitFor(
        "the program's exit code in " + dir + "/code",
        [&] {
          code = ReadWhole(dir + "/code");
          return !code.empty() && code.back() == '\n';
        },
        ExitTimeout, 50ms);
    EXPECT_TRUE(ended);
    return ended ? std::optional(std::stoi(code)) : std::nullopt;
  }

  // The first screenshot in the palette's colours, or the last one taken, which the caller judges.
  RgbImage WaitForEffect(const std::function<RgbImage()>& screenshot) const {
    RgbImage shot;
    static_cast<void>(flowtest::WaitFor(
        "the emulator's window in the palette's colours",
        [&] {
          shot = screenshot();
          return InThePalettesColours(shot);
        },
        PictureTimeout, 100ms));
    return shot;
  }

  std::string dir = flowtest::MakeTempDir();
};

// An emulator on a display of its own (xterm and kitty on a private X server, foot on a headless
// sway) running `command` in a window of about 120x40 cells: a screenshot of its window, and a
// key typed into it.
struct RunningEmulator {
  std::optional<flowtest::VirtualDisplay> x;
  std::optional<flowtest::HeadlessSway> sway;
  std::optional<Emulator> emulator;
  std::function<RgbImage()> screenshot;
  // A key by its X name, with X's modifiers before it ("shift+Right"), as xdotool names it.
  std::function<bool(const std::string&)> press;
};

// Fails the test (or skips it, for an emulator or compositor not there) with `running` unstarted.
void StartEmulator(RunningEmulator& running, const std::string& name, const std::string& command,
                   const std::string& xterm_log) {
  if (!Installed(name))
    GTEST_SKIP() << name << " is not installed (scripts/install-deps.sh test)";
  if (name == "foot") {
    const std::string unavailable = flowtest::HeadlessSway::Unavailable();
    if (!unavailable.empty())
      GTEST_SKIP() << unavailable;
    flowtest::HeadlessSway& sway = running.sway.emplace(1280, 800);
    running.emulator.emplace(
        std::vector<std::string>{"foot", "--title", Title, "--window-size-chars", "120x40", "sh",
                                 "-c", command},
        flowtest::SettingList{{"WAYLAND_DISPLAY", sway.wayland_display()},
                              {"XDG_RUNTIME_DIR", sway.runtime_dir()}});
    ASSERT_TRUE(sway.WaitForWindow(Title, WindowTimeout)) << "no foot window";
    running.screenshot = [&sway] {
      const std::optional<flowtest::Rect> content = sway.WindowContent(Title);
      return content ? flowtest::Cut(sway.Screenshot(), *content) : RgbImage{};
    };
    // wtype holds each modifier named before the key down around it.
    running.press = [&sway](const std::string& key) {
      std::string arguments;
      std::size_t at = 0;
      for (std::size_t plus; (plus = key.find('+', at)) != std::string::npos; at = plus + 1)
        arguments += " -M " + key.substr(at, plus - at);
      arguments += " -k " + key.substr(at);
      return std::system(
                 ("WAYLAND_DISPLAY=" + sway.wayland_display() + " wtype" + arguments).c_str()) == 0;
    };
    return;
  }
  flowtest::VirtualDisplay& x = running.x.emplace();
  // xterm logs what it is sent, for the test to read; kitty draws with OpenGL, Mesa's in software
  // here.
  const std::vector<std::string> arguments =
      name == "xterm" ? std::vector<std::string>{"xterm",  "-T", Title, "-geometry",
                                                 "120x40", "-l", "-lf", xterm_log,
                                                 "-e",     "sh", "-c",  "TERM=xterm " + command}
                      : std::vector<std::string>{"kitty",
                                                 "--title",
                                                 Title,
                                                 "-o",
                                                 "initial_window_width=960",
                                                 "-o",
                                                 "initial_window_height=640",
                                                 "sh",
                                                 "-c",
                                                 command};
  running.emulator.emplace(
      arguments, flowtest::SettingList{{"DISPLAY", x.name()}, {"LIBGL_ALWAYS_SOFTWARE", "1"}});
  const unsigned long window = x.WaitForWindow(Title, WindowTimeout);
  ASSERT_NE(window, 0u) << "no " << name << " window";
  running.screenshot = [&x, window] { return x.Screenshot(window); };
  running.press = [&x, window](const std::string& key) {
    return x.Xdotool("windowfocus --sync " + std::to_string(window) + " key " + key);
  };
}

TEST_P(EmulatorTest, ShowsThePictureInTheColoursAskedAndEndsOnEscapeWithCode0) {
  const std::string log = dir + "/written";
  RunningEmulator running;
  StartEmulator(running, EmulatorName(), Command(), log);
  if (IsSkipped() || HasFatalFailure())
    return;
  const std::function<RgbImage()>& screenshot = running.screenshot;

  const RgbImage shot = WaitForEffect(screenshot);
  const Light light = LightOf(shot);
  EXPECT_TRUE(InThePalettesColours(shot))
      << "lit " << light.lit << ", warm " << light.warm_of_lit << "; " << ReadWhole(dir + "/err");
  ASSERT_TRUE(running.press("Escape"));
  EXPECT_EQ(ExitCode(), std::optional(0)) << ReadWhole(dir + "/err");
  EXPECT_EQ(ReadWhole(dir + "/err"), "");
  if (EmulatorName() == "xterm") {
    // Neither kitty's graphics (APC G) nor sixel (a DCS ... q): xterm here has neither.
    const std::string written = ReadWhole(log);
    EXPECT_FALSE(written.empty()) << "xterm logged nothing";
    EXPECT_EQ(written.find("\x1b_G"), std::string::npos) << "kitty graphics written";
    EXPECT_EQ(written.find("\x1bP"), std::string::npos) << "sixel written";
  }
}

// Study mode's keys as each emulator sends them, read from a terminal in raw mode and decoded as
// the terminal back end decodes them: in xterm and kitty, which send nothing for Pause, they are
// the only way to hold the picture.
class EmulatorKeysTest : public ::testing::TestWithParam<std::string> {};

TEST_P(EmulatorKeysTest, StudyModesKeysArriveAsTheirPcKeys) {
  const std::string dir = flowtest::MakeTempDir();
  const std::string typed = dir + "/typed";
  RunningEmulator running;
  const std::string ready = dir + "/ready";
  StartEmulator(running, GetParam(), "stty raw -echo; touch " + ready + "; cat > " + typed,
                dir + "/written");
  if (IsSkipped() || HasFatalFailure())
    return;
  // Keys typed before raw mode would be the line discipline's.
  ASSERT_TRUE(flowtest::WaitFor(
      "the terminal in raw mode", [&] { return access(ready.c_str(), F_OK) == 0; }, ExitTimeout,
      50ms));
  // Each key by its X name, and the PC keys it is pressed as.
  const std::pair<const char*, const char*> keys[] = {
      {"F2", "F2"},
      {"shift+Right", "LShift Right"},
      {"shift+Left", "LShift Left"},
      {"alt+Down", "LAlt Down"},
      {"Prior", "PageUp"},
      {"Next", "PageDown"},
      {"Home", "Home"},
      {"g", "G"},
      {"6", "6"},
      {"Return", "Enter"},
      {"space", "Space"},
      {"bracketleft", "LeftBracket"},
      {"bracketright", "RightBracket"},
      {"Escape", "Esc"},
  };
  std::string expected;
  for (const auto& [key, presses] : keys) {
    ASSERT_TRUE(running.press(key)) << key;
    expected += std::string(expected.empty() ? "" : " ") + presses;
  }
  std::string pressed;
  EXPECT_TRUE(flowtest::WaitFor(
      "the keys typed, as their presses",
      [&] {
        host::terminal::TerminalKeyDecoder decoder;
        const auto now = host::terminal::TerminalKeyDecoder::Clock::now();
        std::vector<host::terminal::TerminalInput> inputs = decoder.Decode(ReadWhole(typed), now);
        for (const auto& input : decoder.Decode({}, now + decoder.EscapeWait))
          inputs.push_back(input);
        pressed.clear();
        for (const host::terminal::TerminalInput& input : inputs) {
          if (input.key != nullptr && input.action == base::KeyAction::Press)
            pressed += (pressed.empty() ? "" : " ") + std::string(input.key->name);
        }
        return pressed == expected;
      },
      ExitTimeout, 100ms))
      << pressed;
}

INSTANTIATE_TEST_SUITE_P(EachEmulator, EmulatorKeysTest,
                         ::testing::Values("xterm", "kitty", "foot"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

INSTANTIATE_TEST_SUITE_P(EachEmulatorProgramAndColours, EmulatorTest,
                         ::testing::Combine(::testing::Values("xterm", "kitty", "foot"),
                                            ::testing::Values("flow32", "flow16"),
                                            ::testing::Values("auto", "truecolor", "256", "16")),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::get<0>(info.param) + "_" + std::get<1>(info.param) + "_" +
                                  std::get<2>(info.param);
                         });

}  // namespace
