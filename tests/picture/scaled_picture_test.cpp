// The Screen scaled into a surface's pixels in each look.
#include "platform/picture/scaled_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "platform/base/palette.h"
#include "platform/picture/picture_looks.h"

namespace {

constexpr int WindowWidth = 960, WindowHeight = 720;

class ScaledPictureTest : public ::testing::Test {
 protected:
  ScaledPictureTest() {
    for (int i = 0; i < base::DacEntries; ++i)
      colours[i] = 0xFF000000u | static_cast<uint32_t>(i);
    for (int i = 0; i < base::ScreenBytes; ++i)
      screen[i] = static_cast<uint8_t>(i % base::ScreenWidth + i / base::ScreenWidth);
  }

  std::vector<host::picture::RowSpan> Draw() {
    return picture.Draw(screen.data(), colours, host::picture::ScreenChanges{},
                        reinterpret_cast<uint8_t*>(pixels.data()), WindowWidth * 4);
  }
  uint32_t At(int x, int y) const { return pixels[y * WindowWidth + x]; }

  host::picture::ScaledPicture picture{host::backend::Look::Pixels};
  base::ArgbPalette colours{};
  std::vector<uint8_t> screen = std::vector<uint8_t>(base::ScreenBytes);
  std::vector<uint32_t> pixels = std::vector<uint32_t>(WindowWidth * WindowHeight);
};

TEST_F(ScaledPictureTest, AWholeMultipleGivesEveryScreenRowTheSameNumberOfWindowRows) {
  const host::picture::PixelRect rect{80, 60, 800, 600};
  picture.Place(rect);
  EXPECT_EQ(Draw(), (std::vector<host::picture::RowSpan>{{60, 600}}));
  for (int y = 0; y < WindowHeight; ++y) {
    for (int x = 0; x < WindowWidth; ++x) {
      const bool inside =
          x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
      if (!inside) {
        ASSERT_EQ(At(x, y), 0u) << x << "," << y;  // the bars are not the picture's to draw
      }
    }
  }
  // Three window rows per Screen row; along a row, each Screen column in turn, 2 or 3 window
  // columns wide (800 for 320 is 2.5 a column). Neighbouring columns differ in every row.
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    const uint8_t* row = &screen[(y - rect.y) / 3 * base::ScreenWidth];
    int column = 0, width = 0;
    for (int x = rect.x; x < rect.x + rect.width; ++x) {
      if (At(x, y) != colours[row[column]]) {
        ASSERT_TRUE(width == 2 || width == 3) << "column " << column << " of row " << y;
        ++column;
        width = 0;
        ASSERT_LT(column, base::ScreenWidth) << x << "," << y;
      }
      ASSERT_EQ(At(x, y), colours[row[column]]) << x << "," << y;
      ++width;
    }
    ASSERT_EQ(column, base::ScreenWidth - 1) << "row " << y;
    ASSERT_TRUE(width == 2 || width == 3) << "the last column of row " << y;
  }
}

// A look drawn into a picture of its own size, with a grey palette: entry i is level i.
class LookTest : public ::testing::Test {
 protected:
  LookTest() {
    for (int i = 0; i < base::DacEntries; ++i)
      colours[i] = 0xFF000000u | static_cast<uint32_t>(i) * 0x010101u;
  }

  std::vector<uint32_t> Draw(host::backend::Look look, int width, int height) {
    std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * height);
    host::picture::ScaledPicture picture(look);
    picture.Place({0, 0, width, height});
    picture.Draw(screen.data(), colours, host::picture::ScreenChanges{},
                 reinterpret_cast<uint8_t*>(pixels.data()), width * 4);
    return pixels;
  }

  // The light of a grey pixel, linear, 0 to 1.
  static double Light(uint32_t pixel) {
    const double level = (pixel & 0xFF) / 255.0;
    return level <= 0.04045 ? level / 12.92 : std::pow((level + 0.055) / 1.055, 2.4);
  }

  base::ArgbPalette colours{};
  std::vector<uint8_t> screen = std::vector<uint8_t>(base::ScreenBytes);
};

TEST_F(LookTest, SharpGivesEveryColumnOfOnePixelStripesTheSameLight) {
  for (int i = 0; i < base::ScreenBytes; ++i)
    screen[i] = i % 2 == 0 ? 255 : 0;
  for (const host::backend::Look look : {host::backend::Look::Sharp, host::backend::Look::Pixels}) {
    const int width = 1067, height = 800;
    const std::vector<uint32_t> pixels = Draw(look, width, height);
    // A white column's light is all in the window columns it touches: its neighbours are black.
    std::vector<double> light;
    for (int column = 0; column < base::ScreenWidth; column += 2) {
      const int first = column * width / base::ScreenWidth;
      const int last = ((column + 1) * width + base::ScreenWidth - 1) / base::ScreenWidth;
      double sum = 0;
      for (int x = first; x < last; ++x)
        sum += Light(pixels[static_cast<std::size_t>(height / 2) * width + x]);
      light.push_back(sum);
    }
    double widest_step = 0;
    for (std::size_t i = 1; i < light.size(); ++i)
      widest_step = std::max(widest_step, std::abs(light[i] - light[i - 1]) / light[i - 1]);
    if (look == host::backend::Look::Sharp)
      EXPECT_LT(widest_step, 0.01);
    else
      EXPECT_GT(widest_step, 0.2);  // 3 or 4 pixels: the comb the sharp look is for
  }
}

TEST_F(LookTest, AtAWholeScaleSharpIsPixelsAndPixelsAtScale1IsTheScreen) {
  for (int i = 0; i < base::ScreenBytes; ++i)
    screen[i] = static_cast<uint8_t>(i * 7 + i / base::ScreenWidth);
  const std::vector<uint32_t> one =
      Draw(host::backend::Look::Pixels, base::ScreenWidth, base::ScreenHeight);
  for (int i = 0; i < base::ScreenBytes; ++i)
    ASSERT_EQ(one[i], colours[screen[i]]) << "pixel " << i;
  EXPECT_EQ(Draw(host::backend::Look::Sharp, 960, 600),
            Draw(host::backend::Look::Pixels, 960, 600));
  // Too low for scanlines, the CRT look is sharp.
  EXPECT_EQ(Draw(host::backend::Look::Crt, 265, 199), Draw(host::backend::Look::Sharp, 265, 199));
}

// Hue (degrees) and saturation (0 to 1) of a pixel as it is shown.
struct HueSaturation {
  double hue, saturation;
};

HueSaturation HueSaturationOf(uint32_t pixel) {
  const double red = pixel >> 16 & 0xFF, green = pixel >> 8 & 0xFF, blue = pixel & 0xFF;
  const double most = std::max({red, green, blue}), least = std::min({red, green, blue});
  if (most == least)
    return {0, 0};
  double hue = most == red     ? (green - blue) / (most - least)
               : most == green ? 2 + (blue - red) / (most - least)
                               : 4 + (red - green) / (most - least);
  hue = std::fmod(hue * 60 + 360, 360);
  return {hue, (most - least) / most};
}

TEST_F(LookTest, CrtKeepsEachColoursHueAndSaturationAtItsScanlinesCentres) {
  // The effects' palette: black through red and yellow to white.
  for (int i = 0; i < base::DacEntries; ++i) {
    const int h = i / 2;
    const auto level = [](int dac) { return uint32_t{base::Dac6To8(std::clamp(dac, 0, 63))}; };
    colours[i] = 0xFF000000u | level(h) << 16 | level(h - 32) << 8 | level(h - 48);
  }
  for (const int entry : {100, 160, 200, 240}) {
    std::fill(screen.begin(), screen.end(), static_cast<uint8_t>(entry));
    const HueSaturation flat = HueSaturationOf(colours[entry]);
    // Two scanlines a Screen row at 2 and 2.5 rows a line, one at 3.84 and 1.95.
    for (const auto& [width, height, scanlines] :
         {std::tuple{1067, 800, 400}, {1333, 1000, 400}, {1024, 768, 200}, {520, 390, 200}}) {
      SCOPED_TRACE("entry " + std::to_string(entry) + " at " + std::to_string(height) + " rows");
      const std::vector<uint32_t> crt = Draw(host::backend::Look::Crt, width, height);
      const auto at = [&](int y) { return crt[static_cast<std::size_t>(y) * width + width / 2]; };
      EXPECT_EQ(crt[static_cast<std::size_t>(height / 2) * width], at(height / 2));  // flat
      // A line's centre is its brightest row; the rows between lines are darker.
      int centres = 0;
      double brightest = 0, darkest = 1;
      for (int y = 0; y < height; ++y) {
        const double light = Light(at(y) >> 16 & 0xFF);  // red, the brightest channel
        brightest = std::max(brightest, light);
        darkest = std::min(darkest, light);
        if ((y > 0 && (at(y - 1) >> 16 & 0xFF) > (at(y) >> 16 & 0xFF)) ||
            (y + 1 < height && (at(y + 1) >> 16 & 0xFF) > (at(y) >> 16 & 0xFF)))
          continue;
        ++centres;
        const HueSaturation shown = HueSaturationOf(at(y));
        if (flat.saturation > 0) {
          EXPECT_NEAR(shown.hue, flat.hue, 5) << "row " << y;
        }
        EXPECT_NEAR(shown.saturation, flat.saturation, 0.1 * flat.saturation) << "row " << y;
      }
      EXPECT_GE(centres, scanlines);
      EXPECT_GT(brightest, 1.3 * darkest) << "no gaps between the lines";
    }
  }
}

TEST_F(LookTest, CrtDrawsTwoScanlinesARowAsBrightAsSharp) {
  // Rising grey across and down, as the effect's gradients.
  for (int i = 0; i < base::ScreenBytes; ++i)
    screen[i] = static_cast<uint8_t>((i % base::ScreenWidth) * 200 / base::ScreenWidth +
                                     i / base::ScreenWidth / 4 + 5);
  const int width = 1067, height = 800;
  const std::vector<uint32_t> crt = Draw(host::backend::Look::Crt, width, height);
  const std::vector<uint32_t> sharp = Draw(host::backend::Look::Sharp, width, height);
  // 400 scanlines down 800 rows: a bright row, then a dimmer gap, down every column; only where
  // the line is as bright as the phosphor gives does the glow close the gap.
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y + 1 < height; y += 2) {
      const uint32_t line = crt[static_cast<std::size_t>(y) * width + x];
      const uint32_t gap = crt[static_cast<std::size_t>(y + 1) * width + x];
      if (Light(line) < 0.99) {
        ASSERT_GT(Light(line), Light(gap) * 1.2) << x << "," << y;
      }
    }
  }
  double crt_light = 0, sharp_light = 0, crt_level = 0, sharp_level = 0;
  for (std::size_t i = 0; i < crt.size(); ++i) {
    crt_light += Light(crt[i]);
    sharp_light += Light(sharp[i]);
    crt_level += crt[i] & 0xFF;
    sharp_level += sharp[i] & 0xFF;
  }
  EXPECT_NEAR(crt_light / sharp_light, 1, 0.15);
  EXPECT_NEAR(crt_level / sharp_level, 1, 0.15);
}

TEST_F(LookTest, CrtDrawsItsScanlinesAlikeAtAnyHeight) {
  std::fill(screen.begin(), screen.end(), 128);
  // 2.5 rows a line (two a Screen row), 2.4 (a 1280x1024 screen's 960 rows), 3.84 and 3 (one a
  // Screen row, where two would beat with the rows) and 1.95 (a screensaver's preview).
  for (const auto& [width, height, lines] : {std::tuple{1333, 1000, 400},
                                             {1280, 960, 400},
                                             {1024, 768, 200},
                                             {800, 600, 200},
                                             {520, 390, 200}}) {
    SCOPED_TRACE(std::to_string(height) + " rows");
    EXPECT_EQ(host::picture::CrtScanlines(height), lines);
    const std::vector<uint32_t> crt = Draw(host::backend::Look::Crt, width, height);
    // Scanline k covers rows [k * per_line, (k + 1) * per_line). The light of each five lines,
    // a row shared with the next five counted by its part in each, is the same: no bands down
    // the picture. And each line has a bright centre.
    const double per_line = static_cast<double>(height) / lines;
    constexpr int Group = 5;
    std::vector<double> total(lines / Group), brightest(lines);
    for (int y = 0; y < height; ++y) {
      const double light = Light(crt[static_cast<std::size_t>(y) * width + width / 2]);
      for (int line = static_cast<int>(y / per_line); line < lines && line * per_line < y + 1.0;
           ++line) {
        const double overlap = std::min(y + 1.0, per_line * (line + 1)) -
                               std::max(static_cast<double>(y), per_line * line);
        total[line / Group] += light * overlap;
        brightest[line] = std::max(brightest[line], light);
      }
    }
    const auto spread = [](const std::vector<double>& values) {
      const auto [low, high] = std::minmax_element(values.begin(), values.end());
      return (*high - *low) / *low;
    };
    // Under two rows a line, as in the preview, they cannot all come out alike.
    EXPECT_LT(spread(total), per_line < 2 ? 0.03 : 0.01);
    if (height == 1000) {
      EXPECT_LT(spread(brightest), 0.03);  // each centre a quarter of a row from a row's
    }
    EXPECT_GT(*std::max_element(brightest.begin(), brightest.end()), Light(crt[width / 2]) * 1.2)
        << "the scanlines have gaps";
  }
}

TEST_F(LookTest, CrtGlowsAroundABrightSquareAndTheOtherLooksDoNot) {
  const int left = 150, top = 90, side = 20;
  for (int y = top; y < top + side; ++y)
    std::fill_n(screen.begin() + y * base::ScreenWidth + left, side, 255);
  const int width = 1333, height = 1000;
  const double across = static_cast<double>(width) / base::ScreenWidth;
  const double down = static_cast<double>(height) / base::ScreenHeight;
  // Window pixels of Screen pixels at least `distance` outside the square, lit or not.
  const auto lit_outside = [&](const std::vector<uint32_t>& pixels, int distance) {
    int lit = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const double screen_x = (x + 0.5) / across, screen_y = (y + 0.5) / down;
        const double outside = std::max(
            {left - screen_x, screen_x - (left + side), top - screen_y, screen_y - (top + side)});
        if (outside >= distance && (pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF))
          ++lit;
      }
    }
    return lit;
  };
  EXPECT_GT(lit_outside(Draw(host::backend::Look::Crt, width, height), 4), 0);
  EXPECT_EQ(lit_outside(Draw(host::backend::Look::Sharp, width, height), 1), 0);
  EXPECT_EQ(lit_outside(Draw(host::backend::Look::Pixels, width, height), 1), 0);
}

TEST_F(LookTest, EveryLookWritesEveryPixelOfThePictureAndNothingPastIt) {
  for (int i = 0; i < base::ScreenBytes; ++i)
    screen[i] = static_cast<uint8_t>(i * 13 + i / base::ScreenWidth);
  constexpr uint32_t Untouched = 0x12345678u;  // no colour of the palette
  for (const host::backend::Look look :
       {host::backend::Look::Sharp, host::backend::Look::Pixels, host::backend::Look::Crt}) {
    for (const int width : {200, 320, 333, 641, 1067, 1333, 1919, 2560, 2667, 4000}) {
      const int height = 400;
      // The picture's rows end at the buffer's, the last one at its very end but for a guard.
      std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * height + 8, Untouched);
      host::picture::ScaledPicture picture(look);
      picture.Place({0, 0, width, height});
      picture.Draw(screen.data(), colours, host::picture::ScreenChanges{},
                   reinterpret_cast<uint8_t*>(pixels.data()), width * 4);
      const auto end = pixels.begin() + static_cast<std::ptrdiff_t>(width) * height;
      EXPECT_EQ(std::count(pixels.begin(), end, Untouched), 0)
          << static_cast<int>(look) << " at " << width;
      EXPECT_EQ(std::count(end, pixels.end(), Untouched), 8)
          << static_cast<int>(look) << " at " << width;
    }
  }
}

TEST(LinearLightTest, EveryLevelComesBackFromItsLinearLight) {
  for (int level = 0; level < 256; ++level) {
    EXPECT_EQ(host::picture::EncodedLevel(host::picture::LinearLevel(static_cast<uint8_t>(level))),
              level);
  }
}

}  // namespace
