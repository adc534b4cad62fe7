// The effects' own colours in a terminal of 256 colours: their reds stay red.
#include "platform/terminal/terminal_colours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "images.h"
#include "platform/base/palette.h"
#include "run_program.h"

namespace {

bool IsGrey(pc::Rgb8 c) {
  return c.red == c.green && c.green == c.blue;
}

// Red above both other levels by an eighth of the range: plainly red, orange or pink.
bool HasClearRed(pc::Rgb8 c) {
  constexpr int Clear = 32;
  return c.red >= std::max(c.green, c.blue) + Clear;
}

TEST(TerminalColours, TheEffectsRedsKeepTheirHueIn256Colours) {
  for (const char* program : {FLOW32_PATH, FLOW16_PATH}) {
    SCOPED_TRACE(program);
    const std::string report = flowtest::MakeTempDir() + "/report.json";
    const flowtest::RunResult run =
        flowtest::RunProgram(program, {{"FLOW_KEYS", "2:Esc"}, {"FLOW_REPORT", report}});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const nlohmann::json json = flowtest::ReadJson(report);
    int reds = 0;
    for (const auto& entry : json["palette"]) {
      const pc::Rgb8 colour{pc::Dac6To8(entry[0]), pc::Dac6To8(entry[1]), pc::Dac6To8(entry[2])};
      if (!HasClearRed(colour))
        continue;
      ++reds;
      const uint8_t index = pc::Xterm256Index(colour);
      const pc::Rgb8 shown = pc::Xterm256Colour(index);
      SCOPED_TRACE(std::to_string(colour.red) + "," + std::to_string(colour.green) + "," +
                   std::to_string(colour.blue) + " as entry " + std::to_string(index));
      EXPECT_GE(index, 16);
      EXPECT_FALSE(IsGrey(shown));
      EXPECT_GT(shown.red, shown.green);
      EXPECT_GE(shown.red, shown.blue);
    }
    EXPECT_GE(reds, 64);  // the palette's whole red ramp was looked at
  }
}

TEST(TerminalColours, GreysStayGreyAndTheCubesOwnColoursAreExact) {
  for (int index = 16; index < 256; ++index) {
    const pc::Rgb8 colour = pc::Xterm256Colour(static_cast<uint8_t>(index));
    EXPECT_EQ(pc::Xterm256Colour(pc::Xterm256Index(colour)), colour) << index;
  }
  for (int level = 0; level < 256; level += 5) {
    const auto grey = static_cast<uint8_t>(level);
    const pc::Rgb8 shown = pc::Xterm256Colour(pc::Xterm256Index({grey, grey, grey}));
    EXPECT_TRUE(IsGrey(shown)) << level;
    EXPECT_LE(std::abs(shown.red - level), 8) << level;
  }
}

}  // namespace
