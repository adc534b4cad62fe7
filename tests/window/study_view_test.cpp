// What study mode's inspector says of a pixel, and which Screen pixel the pointer is over.
#include "platform/window/study_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/study.h"

namespace {

using host::backend::InspectionLines;
using host::backend::PixelInspection;

// Compares the inspector's text with whole expected lines, and the mapping from window points to
// Screen pixels with points on and around the picture's edges. Interior fills in a cell whose
// neighbours are all 250; the sum and value are taken as given, not computed, so a case must
// supply numbers that agree. The table test wraps each cell in the same pixel and checks the lines
// that name the place apart from the rest.
pc::CellInspection Interior(uint8_t code, int n, int own, int sum, int bias, int value) {
  return {.column = 3,
          .row = 2,
          .index = 323,
          .interior = true,
          .code = code,
          .n = n,
          .own = static_cast<uint8_t>(own),
          .neighbours = {250, 250, 250, 250, 250, 250, 250, 250},
          .sum = sum,
          .bias = bias,
          .value = value};
}

TEST(InspectionLines, SayWhyACellHasItsValueAndWhereTheDivisionWasClamped) {
  struct Case {
    std::optional<pc::CellInspection> cell;
    std::vector<std::string> wanted;  // lines from the third on
  };
  // With n = 0 the divisor is 1, so the bias alone decides the result. The neighbours are still
  // filled in, yet the wanted lines leave them out.
  pc::CellInspection stamped = Interior(0x00, 0, 0, 0, -2, 0);
  stamped.stamps = true;
  stamped.flicker = true;
  const Case cases[] = {
      // A cell of 254 and eight neighbours of 250: 2258 / 9 = 250.
      {Interior(0xFF, 8, 254, 2000, 4, 250),
       {"value 7, colour #0C0000 (DAC 3, 0, 0)", "slope code 0xFF, n = 8", "read: own 254",
        "  NW 250  N 250  NE 250  W 250", "  E 250  SW 250  S 250  SE 250", "sum 2000, bias +4",
        "(254 + 2000 + 4) / (8 + 1) = 250"}},
      // Truncated toward zero, then clamped.
      {stamped,
       {"value 7, colour #0C0000 (DAC 3, 0, 0)", "slope code 0x00, n = 0", "read: own 0",
        "sum 0, bias -2", "(0 + 0 - 2) / (0 + 1) = -2, clamped to 0",
        "stamped white by a flicker this frame"}},
      {pc::CellInspection{.column = 0, .row = 5, .index = 1600},
       {"value 7, colour #0C0000 (DAC 3, 0, 0)",
        "border cell: read as a neighbour, never written"}},
      {std::nullopt, {"value 7, colour #0C0000 (DAC 3, 0, 0)", "no cell: this row stays black"}},
  };
  for (const Case& c : cases) {
    // The DAC's red of 3, on its scale up to 63, is wanted as 0x0C, 12 of 255.
    const PixelInspection pixel{
        .frame = 64, .x = 6, .y = 4, .value = 7, .colour = {3, 0, 0}, .cell = c.cell, .grid = {}};
    const std::vector<std::string> lines = InspectionLines(pixel);
    // Stops here when lines are missing, since lines[1] and the range from the third line on would
    // reach past the end.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "frame 64, pixel (6, 4)");
    // A pixel without a cell has no line for the cell's place, so its wanted lines start one
    // earlier.
    const std::size_t from = c.cell ? 2 : 1;
    if (c.cell) {
      EXPECT_EQ(lines[1], "cell (" + std::to_string(c.cell->column) + ", " +
                              std::to_string(c.cell->row) + "), index " +
                              std::to_string(c.cell->index));
    }
    EXPECT_EQ(
        std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end()),
        c.wanted);
  }
}

TEST(ScreenPixelAt, ThePictureOnlyEachPixelUnderItsPartOfThePicture) {
  // The right and bottom edges are exclusive: 10 + 640 = 650 and 20 + 400 = 420 are already
  // outside, while (649, 419) is the last pixel, (319, 199).
  const host::picture::PixelRect rect{10, 20, 640, 400};  // two pixels a Screen pixel
  EXPECT_FALSE(host::window::ScreenPixelAt({9, 20}, rect));
  EXPECT_FALSE(host::window::ScreenPixelAt({650, 100}, rect));
  EXPECT_FALSE(host::window::ScreenPixelAt({100, 420}, rect));
  EXPECT_EQ(host::window::ScreenPixelAt({10, 20}, rect), (host::picture::PixelSize{0, 0}));
  EXPECT_EQ(host::window::ScreenPixelAt({649, 419}, rect), (host::picture::PixelSize{319, 199}));
  // (13 - 10) / 2 = 1 and (25 - 20) / 2 = 2, with the remainders dropped.
  EXPECT_EQ(host::window::ScreenPixelAt({13, 25}, rect), (host::picture::PixelSize{1, 2}));
}

}  // namespace
