// The Screen scaled into window pixels, and only its changed rows drawn again.
#include "platform/window/scaled_picture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Draws a made-up Screen through a ScaledPicture into a window-sized pixel buffer, then checks
// both the pixels and the row spans reported as drawn. The picture remembers what it last drew, so
// each test must call Place first and the order of its Draw calls matters.
constexpr int WindowWidth = 960, WindowHeight = 720;

class ScaledPictureTest : public ::testing::Test {
 protected:
  ScaledPictureTest() {
    // Every colour is opaque and so never 0, which lets a 0 in the buffer mean a pixel nobody
    // drew.
    for (int i = 0; i < pc::DacEntries; ++i)
      colours[i] = 0xFF000000u | static_cast<uint32_t>(i);
    // Neighbours across and down differ by one, so sampling one row or column off gives a wrong
    // colour.
    for (int i = 0; i < pc::ScreenBytes; ++i)
      screen[i] = static_cast<uint8_t>(i % pc::ScreenWidth + i / pc::ScreenWidth);
  }

  // Gives the drawn spans as {first window row, number of rows}; the last argument is the bytes in
  // a window row.
  std::vector<pc::RowSpan> Draw(bool whole) {
    return picture.Draw(screen.data(), colours, whole, reinterpret_cast<uint8_t*>(pixels.data()),
                        WindowWidth * 4);
  }
  uint32_t At(int x, int y) const { return pixels[y * WindowWidth + x]; }

  pc::ScaledPicture picture;
  pc::ArgbPalette colours{};
  std::vector<uint8_t> screen = std::vector<uint8_t>(pc::ScreenBytes);
  std::vector<uint32_t> pixels = std::vector<uint32_t>(WindowWidth * WindowHeight);
};

TEST_F(ScaledPictureTest, AWholeMultipleGivesEveryScreenRowTheSameNumberOfWindowRows) {
  const pc::PixelRect rect{80, 60, 800, 600};
  picture.Place(rect);
  EXPECT_EQ(Draw(false), (std::vector<pc::RowSpan>{{60, 600}}));
  for (int y = 0; y < WindowHeight; ++y) {
    for (int x = 0; x < WindowWidth; ++x) {
      const bool inside =
          x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
      if (!inside) {
        ASSERT_EQ(At(x, y), 0u) << x << "," << y;  // the bars are not the picture's to draw
        continue;
      }
      // Three window rows per Screen row; columns nearest-neighbour, 2 or 3 wide.
      const int source_y = (y - rect.y) / 3;
      // Samples at the window pixel's centre: offsets 0 and 1 give column 0, while 2, 3 and 4 give
      // column 1.
      const int source_x = (2 * (x - rect.x) + 1) * pc::ScreenWidth / (2 * rect.width);
      ASSERT_EQ(At(x, y), colours[screen[source_y * pc::ScreenWidth + source_x]]) << x << "," << y;
    }
  }
}

TEST_F(ScaledPictureTest, OnlyTheRowsOfAChangedScreenRowAreDrawnAgain) {
  picture.Place({80, 60, 800, 600});
  Draw(false);
  EXPECT_TRUE(Draw(false).empty());
  // Rows 10 and 11 land on window rows 90 to 95 and join into one span; row 199 starts at 60 + 199
  // * 3 = 657.
  screen[10 * pc::ScreenWidth + 5] ^= 1;
  screen[11 * pc::ScreenWidth] ^= 1;
  screen[199 * pc::ScreenWidth + 319] ^= 1;
  EXPECT_EQ(Draw(false), (std::vector<pc::RowSpan>{{90, 6}, {657, 3}}));
  // Offset 15 samples column 31 * 320 / 1600 = 6, an unchanged pixel in a redrawn row.
  EXPECT_EQ(At(95, 90), colours[screen[10 * pc::ScreenWidth + 6]]);
  EXPECT_TRUE(Draw(false).empty());  // the changed rows were taken as drawn
  EXPECT_EQ(Draw(true), (std::vector<pc::RowSpan>{{60, 600}}));
  // A new place draws everything again.
  picture.Place({0, 0, 320, 200});
  EXPECT_EQ(Draw(false), (std::vector<pc::RowSpan>{{0, 200}}));
}

}  // namespace
