// The effects' own colours in a terminal of 256 or 16 colours, dithered.
#include "platform/terminal/terminal_colours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "images.h"
#include "platform/base/palette.h"
#include "run_program.h"

namespace {

using host::terminal::PenDither;

bool IsGrey(host::terminal::Rgb8 c) {
  return c.red == c.green && c.green == c.blue;
}

host::terminal::Rgb8 Shown(PenDither::Pens pens, uint8_t pen) {
  return pens == PenDither::Pens::Cube256 ? host::terminal::Xterm256Colour(pen)
                                          : host::terminal::Xterm16Colour(pen);
}

// The mean of a colour's pens over one whole pattern (4x4 places).
std::array<double, 3> PatternMean(const PenDither& dither, PenDither::Pens pens,
                                  host::terminal::Rgb8 colour) {
  std::array<double, 3> sum{};
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const host::terminal::Rgb8 shown = Shown(pens, dither.Pen(colour, x, y));
      sum[0] += shown.red / 16.0;
      sum[1] += shown.green / 16.0;
      sum[2] += shown.blue / 16.0;
    }
  }
  return sum;
}

TEST(TerminalColours, TheEffectsColoursAreMixedFromPensOfTheirHueToTheirLevel) {
  for (const char* program : {FLOW32_PATH, FLOW16_PATH}) {
    SCOPED_TRACE(program);
    const std::string report = flowtest::MakeTempDir() + "/report.json";
    const flowtest::RunResult run =
        flowtest::RunProgram(program, {{"FLOW_KEYS", "2:Esc"}, {"FLOW_REPORT", report}});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const nlohmann::json json = flowtest::ReadJson(report);
    PenDither dither(PenDither::Pens::Cube256);
    for (const auto& entry : json["palette"]) {
      const host::terminal::Rgb8 colour{base::Dac6To8(entry[0]), base::Dac6To8(entry[1]),
                                        base::Dac6To8(entry[2])};
      SCOPED_TRACE(std::to_string(colour.red) + "," + std::to_string(colour.green) + "," +
                   std::to_string(colour.blue));
      const std::array<double, 3> mean = PatternMean(dither, PenDither::Pens::Cube256, colour);
      EXPECT_NEAR(mean[0], colour.red, 8);
      EXPECT_NEAR(mean[1], colour.green, 8);
      EXPECT_NEAR(mean[2], colour.blue, 8);
      for (int place = 0; place < 16; ++place) {
        const uint8_t pen = dither.Pen(colour, place % 4, place / 4);
        const host::terminal::Rgb8 shown = host::terminal::Xterm256Colour(pen);
        EXPECT_GE(pen, 16);
        EXPECT_LT(pen, 232);  // never the grey ramp
        // The effects' colours run from black through red and yellow to white: red never below
        // the others, and a grey only at the two ends.
        EXPECT_GE(shown.red, shown.green);
        EXPECT_GE(shown.red, shown.blue);
        EXPECT_TRUE(!IsGrey(shown) || shown.red == 0 || shown.red == 255) << int(shown.red);
      }
    }
  }
}

TEST(TerminalColours, ACubeColourIsItsOwnPenAndOthersMixToTheirLevel) {
  PenDither cube(PenDither::Pens::Cube256);
  for (int index = 16; index < 232; ++index) {
    const host::terminal::Rgb8 colour = host::terminal::Xterm256Colour(static_cast<uint8_t>(index));
    for (int place = 0; place < 16; ++place)
      EXPECT_EQ(cube.Pen(colour, place % 4, place / 4), index);
  }
  PenDither basic(PenDither::Pens::Basic16);
  for (const host::terminal::Rgb8 colour :
       {host::terminal::Rgb8{30, 0, 0}, host::terminal::Rgb8{150, 40, 0},
        host::terminal::Rgb8{250, 200, 160}, host::terminal::Rgb8{128, 128, 128},
        host::terminal::Rgb8{20, 60, 200}}) {
    SCOPED_TRACE(std::to_string(colour.red) + "," + std::to_string(colour.green) + "," +
                 std::to_string(colour.blue));
    const std::array<double, 3> mean = PatternMean(cube, PenDither::Pens::Cube256, colour);
    EXPECT_NEAR(mean[0], colour.red, 4);
    EXPECT_NEAR(mean[1], colour.green, 4);
    EXPECT_NEAR(mean[2], colour.blue, 4);
    // In 16 colours: black or a bright pen, each naming the levels it has full (red, green,
    // blue as its bits above 8), each level full as often as the colour is bright in it.
    std::array<int, 3> full{};
    for (int place = 0; place < 16; ++place) {
      const uint8_t pen = basic.Pen(colour, place % 4, place / 4);
      ASSERT_TRUE(pen == 0 || pen > 8) << int(pen);
      for (int level = 0; level < 3; ++level)
        full[level] += pen > 8 && ((pen - 8) >> level & 1) ? 1 : 0;
    }
    EXPECT_NEAR(full[0], colour.red * 16 / 255.0, 1);
    EXPECT_NEAR(full[1], colour.green * 16 / 255.0, 1);
    EXPECT_NEAR(full[2], colour.blue * 16 / 255.0, 1);
  }
}

}  // namespace
