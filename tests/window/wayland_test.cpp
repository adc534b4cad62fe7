// The window on a Wayland desktop (a headless sway), through SDL's Wayland driver and through
// Xwayland: what it shows, where, its keys, full screen, resizing and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

#include "background_program.h"
#include "headless_sway.h"
#include "images.h"
#include "screenshots.h"
#include "wait_for.h"

namespace {

using namespace std::chrono_literals;
using flowtest::BackgroundProgram;
using flowtest::Cut;
using flowtest::HeadlessSway;
using flowtest::Rect;
using flowtest::RgbImage;

constexpr auto WindowTimeout = 20s;
constexpr auto PictureTimeout = 20s;
constexpr auto ExitTimeout = 20s;

class WaylandTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    const std::string unavailable = HeadlessSway::Unavailable();
    if (!unavailable.empty())
      GTEST_SKIP() << unavailable;
    // An output 1000 pixels high with a panel, where 1333x1000 would not fit.
    sway.emplace(1600, 1000);
  }

  bool ThroughXwayland() const { return GetParam(); }

  std::unique_ptr<BackgroundProgram> Start(const char* program, flowtest::SettingList settings) {
    const flowtest::SettingList client = sway->ClientSettings(ThroughXwayland());
    settings.insert(settings.end(), client.begin(), client.end());
    return std::make_unique<BackgroundProgram>(program, ThroughXwayland() ? sway->x_display() : "",
                                               settings);
  }

  // Whether the window titled so shows the effect in its own pixels within the wait; or, with
  // `lit_share`, whether that share of them is lit (flow32's picture ends up white).
  ::testing::AssertionResult ShowsTheEffect(const std::string& title,
                                            std::optional<double> lit_share = std::nullopt) {
    return flowtest::WaitFor(
        lit_share ? "a share of " + std::to_string(*lit_share) + " lit in the window " + title
                  : "the effect in the window " + title,
        [&] {
          const std::optional<Rect> content = sway->WindowContent(title);
          const RgbImage shot = content ? Cut(sway->Screenshot(), *content) : RgbImage{};
          return content && (lit_share ? flowtest::Shares(shot).lit >= *lit_share
                                       : flowtest::ShowsTheEffect(shot));
        },
        PictureTimeout, 100ms);
  }

  std::optional<HeadlessSway> sway;
  std::string dir = flowtest::MakeTempDir();
};

TEST_P(WaylandTest, TheWindowShowsTheEffectInsideTheOutputLessItsPanelAndEndsOnEscape) {
  const auto program = Start(FLOW32_PATH, {});
  const std::optional<Rect> frame = sway->WaitForWindow("flow32", WindowTimeout);
  ASSERT_TRUE(frame) << program->Err();
  const Rect usable = sway->Usable();
  EXPECT_LT(usable.height, sway->Output().height) << "no panel";
  EXPECT_TRUE(usable.Holds(*frame))
      << "the window at " << frame->x << "," << frame->y << " " << frame->width << "x"
      << frame->height << " is outside " << usable.x << "," << usable.y << " " << usable.width
      << "x" << usable.height;
  EXPECT_TRUE(ShowsTheEffect("flow32")) << program->Err();
  ASSERT_TRUE(sway->PressKey("Escape", ThroughXwayland()));
  EXPECT_EQ(program->WaitForExit(ExitTimeout), 0) << program->Err();
  EXPECT_EQ(program->Err(), "");
}

TEST_P(WaylandTest, CaptureFullScreenPauseAndResizeWorkAndCloseEndsWithCode0) {
  const auto program = Start(FLOW32_PATH, {{"FLOW_CAPTURE", dir}});
  ASSERT_TRUE(sway->WaitForWindow("flow32", WindowTimeout)) << program->Err();
  ASSERT_TRUE(ShowsTheEffect("flow32")) << program->Err();

  ASSERT_TRUE(sway->PressKey("F12", ThroughXwayland()));
  EXPECT_TRUE(flowtest::WaitFor("F12's capture in " + dir, [&] {
    return std::ranges::any_of(std::filesystem::directory_iterator(dir), [](const auto& entry) {
      return entry.path().extension() == ".png";
    });
  })) << program->Err();

  ASSERT_TRUE(sway->PressKey("F11", ThroughXwayland()));
  const auto covers_output = [&] {
    const std::optional<Rect> content = sway->WindowContent("flow32");
    const Rect output = sway->Output();
    return content && content->width == output.width && content->height == output.height;
  };
  EXPECT_TRUE(flowtest::WaitFor("F11 to put the window in full screen", covers_output,
                                WindowTimeout, 50ms));
  // The largest 4:3 picture the output holds, 1333x1000, in black bars.
  EXPECT_TRUE(ShowsTheEffect("flow32", 0.8));
  ASSERT_TRUE(sway->PressKey("F11", ThroughXwayland()));

  ASSERT_TRUE(sway->PressKey("Pause", ThroughXwayland()));
  EXPECT_TRUE(sway->WaitForWindow("flow32 (paused)", WindowTimeout)) << "not held";
  ASSERT_TRUE(sway->PressKey("space", ThroughXwayland()));
  EXPECT_TRUE(sway->WaitForWindow("flow32", WindowTimeout)) << "still held";

  // Its frame 640x400, which leaves the picture 320x200, a quarter of the window.
  ASSERT_TRUE(sway->Command("[title=\"^flow32$\"] resize set 640 400"));
  const auto resized = [&] {
    const std::optional<Rect> content = sway->WindowContent("flow32");
    return content && content->width < 640 && content->height < 400;
  };
  EXPECT_TRUE(flowtest::WaitFor("the window's content to shrink below 640x400", resized,
                                WindowTimeout, 50ms));
  EXPECT_TRUE(ShowsTheEffect("flow32", 0.2)) << "nothing drawn at the new size";

  ASSERT_TRUE(sway->Command("[title=\"^flow32$\"] kill"));
  EXPECT_EQ(program->WaitForExit(ExitTimeout), 0) << program->Err();
  EXPECT_EQ(program->Err(), "");
}

// Study mode on a Wayland desktop: its keys are the host's, and F12 captures the frame held,
// which is the headless run's frame of that number.
TEST_P(WaylandTest, StudyModeStepsBackAndCapturesTheFrameHeld) {
  const std::string headless = flowtest::MakeTempDir();
  ASSERT_EQ(flowtest::RunProgram(FLOW32_PATH, {{"FLOW_VIDEO", "headless"},
                                               {"FLOW_CAPTURE", headless},
                                               {"FLOW_CAPTURE_FRAMES", "149"},
                                               {"FLOW_KEYS", "150:Esc"}})
                .exit_code,
            0);
  const auto program = Start(FLOW32_PATH, {{"FLOW_STUDY", "150"}, {"FLOW_CAPTURE", dir}});
  ASSERT_TRUE(sway->WaitForWindow("flow32 - frame 150 (study)", WindowTimeout)) << program->Err();
  ASSERT_TRUE(sway->PressKey("Left", ThroughXwayland()));
  ASSERT_TRUE(sway->WaitForWindow("flow32 - frame 149 (study)", WindowTimeout)) << program->Err();
  ASSERT_TRUE(sway->PressKey("F12", ThroughXwayland()));
  ASSERT_TRUE(flowtest::WaitForFile(dir + "/flow32-149.png")) << program->Err();
  EXPECT_EQ(flowtest::ReadIndexedPng(dir + "/flow32-149.png").pixels,
            flowtest::ReadIndexedPng(headless + "/flow32-149.png").pixels);
  ASSERT_TRUE(sway->PressKey("Escape", ThroughXwayland()));  // leaves study mode
  ASSERT_TRUE(sway->WaitForWindow("flow32", WindowTimeout));
  ASSERT_TRUE(sway->PressKey("Escape", ThroughXwayland()));  // ends the program
  EXPECT_EQ(program->WaitForExit(ExitTimeout), 0) << program->Err();
  EXPECT_EQ(program->Err(), "");
}

INSTANTIATE_TEST_SUITE_P(WaylandOrXwayland, WaylandTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Xwayland" : "Wayland";
                         });

// Each key from a keyboard of its own, which the seat is given with the key often held already and
// loses after it (as an on-screen keyboard's or a typing tool's), with its own keymap: every one
// is taken, and every run ends through the program's own exit.
class NewKeyboardTest : public ::testing::TestWithParam<const char*> {};

TEST_P(NewKeyboardTest, EscFromANewKeyboardEndsEveryRun) {
  const std::string unavailable = HeadlessSway::Unavailable();
  if (!unavailable.empty())
    GTEST_SKIP() << unavailable;
  constexpr int Runs = 20;
  HeadlessSway sway(1280, 1024, /*keep_a_keyboard=*/false);
  const std::string program_path = GetParam();
  const std::string name = std::filesystem::path(program_path).filename();
  const std::string dir = flowtest::MakeTempDir();
  for (int run = 0; run < Runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const std::string report = dir + "/report-" + std::to_string(run) + ".json";
    flowtest::SettingList settings = sway.ClientSettings(false);
    settings.emplace_back("FLOW_REPORT", report);
    BackgroundProgram program(program_path, "", settings);
    ASSERT_TRUE(sway.WaitForWindow(name, WindowTimeout)) << program.Err();
    ASSERT_TRUE(sway.PressKey("Escape", false));
    ASSERT_EQ(program.WaitForExit(ExitTimeout), 0) << program.Err();
    EXPECT_EQ(flowtest::ReadJson(report)["exit_code"], 0);
  }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, NewKeyboardTest, ::testing::Values(FLOW32_PATH, FLOW16_PATH),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.index == 0 ? "flow32" : "flow16");
                         });

// A layout change mid-run brings a keymap of two layouts and then the second one's group; the
// keys still come by their places.
TEST(WaylandWindow, ALayoutChangeMidRunKeepsEveryKey) {
  const std::string unavailable = HeadlessSway::Unavailable();
  if (!unavailable.empty())
    GTEST_SKIP() << unavailable;
  HeadlessSway sway(1280, 1024);
  const std::string report = flowtest::MakeTempDir() + "/report.json";
  flowtest::SettingList settings = sway.ClientSettings(false);
  settings.emplace_back("FLOW_REPORT", report);
  BackgroundProgram program(FLOW32_PATH, "", settings);
  ASSERT_TRUE(sway.WaitForWindow("flow32", WindowTimeout)) << program.Err();
  ASSERT_TRUE(sway.Command("input type:keyboard xkb_layout \"de,us\""));
  ASSERT_TRUE(sway.Command("input type:keyboard xkb_switch_layout next"));
  ASSERT_TRUE(sway.PressKey("Escape", false));
  ASSERT_EQ(program.WaitForExit(ExitTimeout), 0) << program.Err();
  EXPECT_EQ(flowtest::ReadJson(report)["exit_code"], 0);
}

// Each row's brightness (the sum of red, green and blue), over the middle half of its columns.
std::vector<double> RowBrightness(const RgbImage& image) {
  std::vector<double> rows;
  for (int y = 0; y < image.height; ++y) {
    double sum = 0;
    for (int x = image.width / 4; x < image.width * 3 / 4; ++x) {
      const uint32_t pixel = image.pixels[static_cast<std::size_t>(y) * image.width + x];
      sum += (pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF);
    }
    rows.push_back(sum / (image.width / 2));
  }
  return rows;
}

// The middle of the darkest to brightest ratios of the picture's Screen rows, each `per_row`
// device rows: 1 where every row is even, lower where scanlines darken some of its device rows.
double MedianScanlineRatio(const RgbImage& image, int per_row) {
  const std::vector<double> rows = RowBrightness(image);
  std::vector<double> ratios;
  for (std::size_t top = 0; top + per_row <= rows.size(); top += per_row) {
    const auto [darkest, brightest] =
        std::minmax_element(rows.begin() + top, rows.begin() + top + per_row);
    if (*brightest > 0)
      ratios.push_back(*darkest / *brightest);
  }
  std::ranges::sort(ratios);
  return ratios.empty() ? 1 : ratios[ratios.size() / 2];
}

// On an output at scale 2 the window keeps its logical size (as on an output of half the pixels)
// and draws its picture at the output's device pixels, four device rows to a Screen row: crt's
// scanlines stay, where the compositor's scaling of a picture drawn at logical pixels lost them.
TEST(WaylandWindow, AtOutputScale2ThePictureIsDrawnAtDevicePixelsAndCrtKeepsItsScanlines) {
  const std::string unavailable = HeadlessSway::Unavailable();
  if (!unavailable.empty())
    GTEST_SKIP() << unavailable;
  HeadlessSway sway(1600, 1000);
  ASSERT_TRUE(sway.Command("output HEADLESS-1 scale 2"));
  std::map<std::string, RgbImage> pictures;
  for (const char* look : {"sharp", "crt"}) {
    SCOPED_TRACE(look);
    flowtest::SettingList settings = sway.ClientSettings(false);
    settings.emplace_back("FLOW_LOOK", look);
    settings.emplace_back("FLOW_KEYS", "150:Pause");
    BackgroundProgram program(FLOW32_PATH, "", settings);
    const std::string title = "flow32 (paused)";
    ASSERT_TRUE(sway.WaitForWindow(title, WindowTimeout)) << program.Err();
    const std::optional<Rect> content = sway.WindowContent(title);
    ASSERT_TRUE(content);
    // The 400 rows of an 800x500 output less its panel, as wide as the 4:3 picture of 800 device
    // rows (1067) needs.
    EXPECT_EQ(content->height, 400);
    EXPECT_EQ(content->width, 534);
    const Rect device{content->x * 2, content->y * 2, content->width * 2, content->height * 2};
    EXPECT_TRUE(flowtest::WaitFor("the picture at device pixels", [&] {
      pictures[look] = Cut(sway.Screenshot(), device);
      return flowtest::ShowsTheEffect(pictures[look]);
    }));
    ASSERT_TRUE(sway.Command("[title=\"^flow32\"] kill"));
    EXPECT_EQ(program.WaitForExit(ExitTimeout), 0) << program.Err();
  }
  const RgbImage& crt = pictures["crt"];
  // Drawn at logical pixels and scaled up, every device row would be the same as its pair.
  int pairs_alike = 0;
  for (int y = 0; y + 1 < crt.height; y += 2) {
    pairs_alike +=
        std::equal(crt.pixels.begin() + y * crt.width, crt.pixels.begin() + (y + 1) * crt.width,
                   crt.pixels.begin() + (y + 1) * crt.width);
  }
  EXPECT_LT(pairs_alike, crt.height / 8);
  // Dark rows between bright ones in crt, every device row of a Screen row alike in sharp.
  EXPECT_LT(MedianScanlineRatio(crt, 4), 0.9);
  EXPECT_GT(MedianScanlineRatio(pictures["sharp"], 4), 0.99);
}

TEST(WaylandWindow, LosingTheCompositorEndsWithOneLineThatNamesItAndCode1) {
  const std::string unavailable = HeadlessSway::Unavailable();
  if (!unavailable.empty())
    GTEST_SKIP() << unavailable;
  std::optional<HeadlessSway> sway(std::in_place, 1280, 1024);
  const std::string report = flowtest::MakeTempDir() + "/report.json";
  flowtest::SettingList settings = sway->ClientSettings(false);
  settings.emplace_back("FLOW_REPORT", report);
  BackgroundProgram program(FLOW32_PATH, "", settings);
  ASSERT_TRUE(sway->WaitForWindow("flow32", WindowTimeout)) << program.Err();
  const std::string display = sway->wayland_display();
  sway.reset();
  ASSERT_EQ(program.WaitForExit(ExitTimeout), 1) << program.Err();
  EXPECT_EQ(program.Err(), "flow32: the display " + display + " went away\n");
  EXPECT_EQ(flowtest::ReadJson(report)["exit_code"], 1);
}

// A Wayland display that cannot be reached is one line that names it and why.
TEST(WaylandWindow, ADisplayThatCannotBeReachedIsOneLineThatNamesIt) {
  BackgroundProgram program(FLOW32_PATH, "",
                            {{"XDG_RUNTIME_DIR", flowtest::MakeTempDir()},
                             {"WAYLAND_DISPLAY", "wayland-9"},
                             {"SDL_VIDEODRIVER", "wayland"}});
  EXPECT_EQ(program.WaitForExit(ExitTimeout), 1);
  EXPECT_EQ(program.Err(),
            "flow32: no window could be opened (cannot connect to the Wayland display "
            "\"wayland-9\": No such file or directory); --video=terminal shows it in a terminal, "
            "--video=headless --keys=100:Esc runs without showing it\n");
}

// XScreenSaver and its windows are X11's: a Wayland session without an X display says so.
TEST(WaylandScreensaver, WithoutAnXDisplayIsOneLineThatSaysSo) {
  BackgroundProgram program(FLOW32_PATH, "",
                            {{"FLOW_ROOT", "yes"}, {"WAYLAND_DISPLAY", "wayland-0"}});
  EXPECT_EQ(program.WaitForExit(ExitTimeout), 1);
  EXPECT_EQ(program.Err(),
            "flow32: cannot draw as a screensaver (it draws into X11 windows only, and this "
            "Wayland session has no X display: DISPLAY is not set)\n");
}

}  // namespace
