// Closing the window ends the program through its own exit at every speed, whichever way it is
// closed: the window manager's Alt+F4 (which brings the Alt key with it) or its close request.
// At 0.01 frames a second the close comes in a wait of 100 s for the second poll, which it ends.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <tuple>
#include <vector>

#include "background_program.h"
#include "images.h"
#include "run_program.h"
#include "virtual_display.h"

namespace {

using namespace std::chrono_literals;
using flowtest::BackgroundProgram;

enum class Close { AltF4, CloseRequest };

using CloseCase = std::tuple<const char*, const char*, Close>;  // program, FLOW_SPEED, how

class WindowCloseTest : public ::testing::TestWithParam<CloseCase> {
 protected:
  void SetUp() override { display.StartWindowManager(); }

  flowtest::VirtualDisplay display;
  std::string dir = flowtest::MakeTempDir();
  std::string report = dir + "/report.json";
};

TEST_P(WindowCloseTest, EndsTheProgramWithCode0WithoutWaitingForTheNextFrame) {
  const auto& [program_name, speed, how] = GetParam();
  const std::string path = std::string(program_name) == "flow32" ? FLOW32_PATH : FLOW16_PATH;
  BackgroundProgram program(path, display.name(),
                            {{"FLOW_REPORT", report},
                             {"FLOW_SPEED", speed},
                             {"FLOW_CAPTURE", dir},
                             {"FLOW_CAPTURE_FRAMES", "1"}});
  const unsigned long window = display.WaitForWindow(program_name, 10s);
  ASSERT_NE(window, 0u) << program.Err();
  // Closed once the program is past its first poll.
  ASSERT_TRUE(flowtest::WaitForFile(dir + "/" + program_name + "-1.png")) << program.Err();
  ASSERT_TRUE(program.Running()) << program.Err();
  if (how == Close::AltF4) {
    ASSERT_TRUE(display.Xdotool("windowactivate --sync " + std::to_string(window) + " key alt+F4"));
  } else {
    display.RequestClose(window);
  }
  ASSERT_EQ(program.WaitForExit(20s), 0) << program.Err();
  EXPECT_EQ(program.Err(), "");
  const nlohmann::json r = flowtest::ReadJson(report);
  EXPECT_EQ(r["video_mode"], 3);
  if (std::string(program_name) == "flow32") {
    EXPECT_EQ(r["port60"], 0x81);
    EXPECT_TRUE(r["keyboard_buffer"].empty());  // the exit took the Esc
  } else {
    EXPECT_EQ(r["keyboard_buffer"], std::vector<int>{0x011B});  // left for DOS
  }
}

INSTANTIATE_TEST_SUITE_P(ProgramsSpeedsAndWays, WindowCloseTest,
                         ::testing::Combine(::testing::Values("flow32", "flow16"),
                                            ::testing::Values("0.01", "5", "20", "70"),
                                            ::testing::Values(Close::AltF4, Close::CloseRequest)),
                         [](const auto& info) {
                           std::string speed = std::get<1>(info.param);
                           for (char& c : speed)
                             c = c == '.' ? '_' : c;
                           return std::string(std::get<0>(info.param)) + "_at_" + speed + "_" +
                                  (std::get<2>(info.param) == Close::AltF4 ? "AltF4"
                                                                           : "CloseRequest");
                         });

}  // namespace
