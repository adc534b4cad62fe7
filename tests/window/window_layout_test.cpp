// The window's size and where the picture sits in it.
#include "platform/window/window_layout.h"

#include <gtest/gtest.h>

namespace {

using host::backend::Aspect;
using host::backend::Scaling;
using host::picture::PixelRect;
using host::picture::PixelSize;

// Rows are 200 times the scale, and the width follows from them, rounded to the nearest pixel: at
// 4:3, scale 4 gives 800 rows and 1066.7, so 1067 columns. Square pixels keep 320 to 200.
TEST(WindowLayoutTest, AScaleMultipliesTheRowsAndTheShapeGivesTheWidth) {
  EXPECT_EQ(host::window::PictureSize(Aspect::FourThree, 1), (PixelSize{267, 200}));
  EXPECT_EQ(host::window::PictureSize(Aspect::FourThree, 4), (PixelSize{1067, 800}));
  EXPECT_EQ(host::window::PictureSize(Aspect::FourThree, 5), (PixelSize{1333, 1000}));
  EXPECT_EQ(host::window::PictureSize(Aspect::Square, 2), (PixelSize{640, 400}));
}

// Both sides have to fit. In 1918x1054 scale 6 would need 1200 rows, so 5 is taken; 999 rows are
// one short of 5, and 1599 columns one short of the 1600 square pixels need. Scale 1 is the floor
// even where 267x200 doesn't fit.
TEST(WindowLayoutTest, TheStartScaleIsTheLargestWhosePictureFitsTheRoom) {
  EXPECT_EQ(host::window::FittingScale(Aspect::FourThree, {1918, 1054}), 5);  // 1333x1000
  EXPECT_EQ(host::window::FittingScale(Aspect::FourThree, {1918, 999}), 4);   // 1067x800
  EXPECT_EQ(host::window::FittingScale(Aspect::Square, {1918, 1054}), 5);     // 1600x1000
  EXPECT_EQ(host::window::FittingScale(Aspect::Square, {1599, 1054}), 4);     // the width decides
  EXPECT_EQ(host::window::FittingScale(Aspect::FourThree, {1333, 1000}), 5);  // exactly
  EXPECT_EQ(host::window::FittingScale(Aspect::FourThree, {200, 100}), 1);    // never less than 1
}

// Shared by both PictureRect tests; expected reads left, top, width, height.
struct RectCase {
  Aspect aspect;
  PixelSize output;
  PixelRect expected;
};

// The side that runs out first sets the size and the other is derived from it: 1080 rows at 4:3
// take 1440 columns, leaving 480 of 1920, so 240 on the left.
TEST(WindowLayoutTest, ThePictureFillsTheOutputInItsShapeWithCentredBlackBars) {
  const RectCase cases[] = {
      {Aspect::FourThree, {960, 720}, {0, 0, 960, 720}},        // exact
      {Aspect::FourThree, {1920, 1080}, {240, 0, 1440, 1080}},  // bars left and right
      {Aspect::FourThree, {800, 1000}, {0, 200, 800, 600}},     // bars above and below
      {Aspect::Square, {1920, 1080}, {96, 0, 1728, 1080}},
      {Aspect::Square, {2560, 1600}, {0, 0, 2560, 1600}},   // a high-DPI drawable at scale 8
      {Aspect::FourThree, {1001, 700}, {34, 0, 933, 700}},  // 933.3 rounds to 933
      {Aspect::FourThree, {1, 1}, {0, 0, 1, 1}},
  };
  for (const RectCase& c : cases) {
    EXPECT_EQ(host::window::PictureRect(c.aspect, Scaling::Fit, c.output), c.expected)
        << c.output.width << "x" << c.output.height;
  }
}

// 1000x625 has room for 3 times 200 rows, and the 25 rows left over put 12 above, the half being
// dropped. At 700x1000 the rows would allow 5, but 3 already needs 800 columns, so 2 is used.
// Below scale 1 the picture shrinks as with Fit: 199 rows give 265 columns.
TEST(WindowLayoutTest, IntegerScalingTakesTheLargestWholeMultipleOfTheRowsThatFits) {
  const RectCase cases[] = {
      {Aspect::FourThree, {960, 720}, {80, 60, 800, 600}},
      {Aspect::FourThree, {1000, 625}, {100, 12, 800, 600}},
      {Aspect::FourThree, {1024, 768}, {112, 84, 800, 600}},
      {Aspect::FourThree, {1920, 1080}, {293, 40, 1333, 1000}},
      {Aspect::FourThree, {1333, 1000}, {0, 0, 1333, 1000}},  // the window at the start
      {Aspect::FourThree, {700, 1000}, {83, 300, 533, 400}},  // the width decides
      {Aspect::Square, {960, 600}, {0, 0, 960, 600}},
      {Aspect::Square, {2560, 1600}, {0, 0, 2560, 1600}},  // a high-DPI drawable
      {Aspect::Square, {959, 600}, {159, 100, 640, 400}},
      {Aspect::FourThree, {320, 199}, {27, 0, 265, 199}},  // no multiple fits: as fit
      {Aspect::FourThree, {260, 400}, {0, 102, 260, 195}},
  };
  for (const RectCase& c : cases) {
    EXPECT_EQ(host::window::PictureRect(c.aspect, Scaling::Integer, c.output), c.expected)
        << c.output.width << "x" << c.output.height;
  }
}

}  // namespace
