// The Screen drawn into a surface: only the rows of changed Screen rows drawn again and shown,
// everything when the palette, the mode, the pause or the place changed.
#include "platform/picture/surface_picture.h"

#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "platform/base/palette.h"
#include "platform/base/screen.h"

namespace {

constexpr int SurfaceWidth = 960, SurfaceHeight = 720;

// A surface in memory, which keeps the rectangles it was last told to show.
class MemorySurface final : public host::picture::PictureSurface {
 public:
  uint8_t* Lock() override { return reinterpret_cast<uint8_t*>(pixels.data()); }
  int pitch() const override { return SurfaceWidth * 4; }
  host::picture::PixelSize size() const override { return {SurfaceWidth, SurfaceHeight}; }
  void Present(std::span<const host::picture::PixelRect> rects) override {
    // Copied, because the span only refers to rectangles the caller owns.
    shown.assign(rects.begin(), rects.end());
  }

  // Starts as neither black nor a palette colour, so a black pixel found later must have been
  // drawn.
  std::vector<uint32_t> pixels = std::vector<uint32_t>(SurfaceWidth * SurfaceHeight, 0x12345678u);
  std::vector<host::picture::PixelRect> shown;
};

class SurfacePictureTest : public ::testing::Test {
 public:
  SurfacePictureTest() {
    // The pair of i % 64 and i / 4 differs for every entry, so no two entries share a colour, and
    // both stay within the 0 to 63 of a DAC level.
    for (int i = 0; i < base::DacEntries; ++i)
      palette[i] = {static_cast<uint8_t>(i % 64), static_cast<uint8_t>(i / 4), 7};
    for (int i = 0; i < base::ScreenBytes; ++i)
      screen[i] = static_cast<uint8_t>(i % base::ScreenWidth + i / base::ScreenWidth);
    picture.Place(Inside);
  }

  // Whether anything was drawn; what was shown is in surface.shown.
  bool Draw() {
    // Cleared first, so that a draw which presents nothing leaves the list empty instead of
    // holding the last draw's rectangles.
    surface.shown.clear();
    return picture.Draw({screen.data(), palette, generation, mode, 0, paused}, surface);
  }
  uint32_t At(int x, int y) const { return surface.pixels[y * SurfaceWidth + x]; }

  static constexpr host::picture::PixelRect Inside{80, 60, 800, 600};
  static constexpr host::picture::PixelRect Everything{0, 0, SurfaceWidth, SurfaceHeight};
  host::picture::SurfacePicture picture{host::backend::Look::Pixels};
  MemorySurface surface;
  base::DacPalette palette{};
  uint64_t generation = 1;
  uint8_t mode = base::GraphicsMode13h;
  bool paused = false;
  std::vector<uint8_t> screen = std::vector<uint8_t>(base::ScreenBytes);
};

using Rects = std::vector<host::picture::PixelRect>;

TEST_F(SurfacePictureTest, OnlyTheRowsOfAChangedScreenRowAreDrawnAgainAndShown) {
  EXPECT_TRUE(Draw());
  EXPECT_EQ(surface.shown, Rects{Everything});
  EXPECT_EQ(At(0, 0), 0u);  // the bars are black
  EXPECT_FALSE(Draw());
  EXPECT_TRUE(surface.shown.empty());
  screen[10 * base::ScreenWidth + 5] ^= 1;
  screen[11 * base::ScreenWidth] ^= 1;
  screen[199 * base::ScreenWidth + 319] ^= 1;
  EXPECT_TRUE(Draw());
  // The picture starts at row 60 with three rows per Screen row. Screen rows 10 and 11 become one
  // rectangle from 60 + 10 * 3 = 90, 6 rows high, and row 199 one from 60 + 199 * 3 = 657. One
  // changed pixel shows its row's full width.
  EXPECT_EQ(surface.shown, (Rects{{80, 90, 800, 6}, {80, 657, 800, 3}}));
  // Columns are 2.5 wide, so x = 95 is (95 - 80) / 2.5 = Screen column 6, the unchanged neighbour
  // of the pixel altered above.
  EXPECT_EQ(At(95, 90), base::ArgbColours(palette)[screen[10 * base::ScreenWidth + 6]]);
  EXPECT_FALSE(Draw());  // the changed rows were taken as drawn
}

TEST_F(SurfacePictureTest, EverythingIsDrawnAgainWhenWhatItIsDrawnFromChanges) {
  const struct {
    const char* what;
    void (*change)(SurfacePictureTest&);
  } cases[] = {
      {"the palette", [](SurfacePictureTest& t) { ++t.generation; }},
      {"the pause", [](SurfacePictureTest& t) { t.paused = true; }},
      {"forgotten", [](SurfacePictureTest& t) { t.picture.Forget(); }},
      {"a new place",
       [](SurfacePictureTest& t) {
         // The new place is smaller than the old one, so the whole surface has to be shown for the
         // old picture's remains to go.
         t.picture.Place({0, 0, 320, 200});
       }},
  };
  // The first draw brings the surface up to date, so the second has only the case's own change to
  // react to. Changes pile up from case to case: the pause stays on for those after it.
  for (const auto& c : cases) {
    Draw();
    c.change(*this);
    EXPECT_TRUE(Draw()) << c.what;
    EXPECT_EQ(surface.shown, Rects{Everything}) << c.what;
  }
}

TEST_F(SurfacePictureTest, TheTextModeLeavesTheSurfaceBlack) {
  Draw();
  mode = 0x03;
  EXPECT_TRUE(Draw());
  EXPECT_EQ(surface.shown, Rects{Everything});
  // This point is inside the picture, at Screen column 128 of row 80, where the first draw left a
  // colour that is not black.
  EXPECT_EQ(At(400, 300), 0u);
  // In the text mode a changed Screen byte does not reach the surface, so there is nothing to draw
  // again.
  screen[0] ^= 1;
  EXPECT_FALSE(Draw());
}

}  // namespace
