// The window's size and where the picture sits in it.
#include "platform/window/window_layout.h"

#include <gtest/gtest.h>

namespace {

using pc::Aspect;
using pc::PixelRect;
using pc::PixelSize;
using pc::Scaling;

TEST(WindowLayoutTest, AScaleMultipliesThePicturesShape) {
  EXPECT_EQ(pc::WindowSize(Aspect::FourThree, 1), (PixelSize{320, 240}));
  EXPECT_EQ(pc::WindowSize(Aspect::FourThree, 3), (PixelSize{960, 720}));
  EXPECT_EQ(pc::WindowSize(Aspect::Square, 2), (PixelSize{640, 400}));
}

TEST(WindowLayoutTest, TheStartScaleIsTheLargestThatFitsWithRoomForTheFrame) {
  EXPECT_EQ(pc::FittingScale(Aspect::FourThree, {1920, 1080}), 4);  // 1280x960
  EXPECT_EQ(pc::FittingScale(Aspect::Square, {1920, 1080}), 4);     // 1280x800
  EXPECT_EQ(pc::FittingScale(Aspect::FourThree, {1280, 1024}), 3);
  EXPECT_EQ(pc::FittingScale(Aspect::FourThree, {1067, 800}), 3);  // 960x720 just inside 90 %
  EXPECT_EQ(pc::FittingScale(Aspect::FourThree, {1066, 800}), 2);
  EXPECT_EQ(pc::FittingScale(Aspect::FourThree, {300, 200}), 1);  // never less than 1
}

struct RectCase {
  Aspect aspect;
  PixelSize output;
  PixelRect expected;
};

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
    EXPECT_EQ(pc::PictureRect(c.aspect, Scaling::Fit, c.output), c.expected)
        << c.output.width << "x" << c.output.height;
  }
}

TEST(WindowLayoutTest, IntegerScalingTakesTheLargestWholeMultipleOfTheRowsThatFits) {
  const RectCase cases[] = {
      {Aspect::FourThree, {960, 720}, {80, 60, 800, 600}},
      {Aspect::FourThree, {1000, 625}, {100, 12, 800, 600}},
      {Aspect::FourThree, {1024, 768}, {112, 84, 800, 600}},
      {Aspect::FourThree, {1920, 1080}, {293, 40, 1333, 1000}},
      {Aspect::FourThree, {700, 1000}, {83, 300, 533, 400}},  // the width decides
      {Aspect::Square, {960, 600}, {0, 0, 960, 600}},
      {Aspect::Square, {2560, 1600}, {0, 0, 2560, 1600}},  // a high-DPI drawable
      {Aspect::Square, {959, 600}, {159, 100, 640, 400}},
      {Aspect::FourThree, {320, 199}, {27, 0, 265, 199}},  // no multiple fits: as fit
      {Aspect::FourThree, {260, 400}, {0, 102, 260, 195}},
  };
  for (const RectCase& c : cases) {
    EXPECT_EQ(pc::PictureRect(c.aspect, Scaling::Integer, c.output), c.expected)
        << c.output.width << "x" << c.output.height;
  }
}

}  // namespace
