/*
 * Checks that base::ArgbColours widens DAC levels of 0 to 63 to opaque eight-bit colours: 62 x 255
 * / 63 = 250.95 becomes 251, FBh.
 */
#include "platform/base/argb_palette.h"

#include <gtest/gtest.h>

namespace {

TEST(ArgbPaletteTest, EachEntryIsOpaqueWithItsThreeLevelsInEightBits) {
  base::DacPalette palette{};
  palette[1] = {63, 32, 0};
  palette[255] = {1, 62, 63};
  const base::ArgbPalette colours = base::ArgbColours(palette);
  EXPECT_EQ(colours[0], 0xFF000000u);
  EXPECT_EQ(colours[1], 0xFFFF8200u);  // 32 x 255 / 63 = 129.5 rounds up to 130
  EXPECT_EQ(colours[255], 0xFF04FBFFu);
}

}  // namespace
