/*
 * Checks that FrameStep replaces each interior cell by the biased average of its own left pixel
 * and those of its lower neighbours. Two tests read Screens recorded by StartUp(), after the first
 * warm-up frame and after the whole warm-up. The third fills the live Screen with random values,
 * runs one step and works out the cells again from the recorded terrain; it needs the fade tables
 * that StartUp() leaves in place.
 */
#include "flow16/frame_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>

#include "flow16/state.h"
#include "flow16/terrain.h"
#include "platform/pc/pc.h"
#include "start_up_record.h"

namespace flow16test {
namespace {

using flow16::GridColumns;
using flow16::GridRows;

// The code of every interior cell, from the lists.
std::vector<int> CodesByCell() {
  // A cell found in no list keeps -1, which is how the first-frame test knows the border.
  std::vector<int> codes(flow16::CellCount, -1);
  for (int code = 0; code < flow16::SlopeCodeCount; ++code) {
    for (const uint16_t cell : ListCells(code)) {
      codes[cell] = code;
    }
  }
  return codes;
}

// Once both pixels of a cell are known to be equal, the tests can judge it by its left pixel
// alone.
void ExpectOddRowsBlackAndPixelPairsEqual(const std::vector<uint8_t>& screen) {
  for (int y = 1; y < base::ScreenHeight; y += 2) {
    for (int x = 0; x < base::ScreenWidth; ++x) {
      ASSERT_EQ(screen[y * base::ScreenWidth + x], 0) << "x " << x << ", y " << y;
    }
  }
  for (int row = 0; row < GridRows; ++row) {
    for (int col = 0; col < GridColumns; ++col) {
      ASSERT_EQ(LeftPixel(screen.data(), row, col), RightPixel(screen.data(), row, col))
          << "row " << row << ", col " << col;
    }
  }
}

TEST(FrameStep, FirstWarmUpFrameFromBlackFollowsTheNumberOfLowerNeighbours) {
  const std::vector<uint8_t>& screen = StartUp().screen_after_first_frame;
  const std::vector<int> codes = CodesByCell();
  int cells_at_4 = 0;
  int cells_at_2 = 0;
  for (int row = 0; row < GridRows; ++row) {
    for (int col = 0; col < GridColumns; ++col) {
      const uint8_t value = LeftPixel(screen.data(), row, col);
      const int code = codes[row * GridColumns + col];
      if (code < 0) {
        EXPECT_EQ(value, 0) << "border cell " << row << ", " << col;
        continue;
      }
      const int bits = std::popcount(static_cast<unsigned>(code));
      // From black the sum is just the bias 4, divided by one more than the number of lower
      // neighbours: 4/1 = 4, 4/2 = 2, 4/3 and 4/4 = 1, and from 4/5 on 0.
      const int expected = bits == 0 ? 4 : bits == 1 ? 2 : bits <= 3 ? 1 : 0;
      EXPECT_EQ(value, expected) << "row " << row << ", col " << col << ", code " << code;
      cells_at_4 += value == 4 ? 1 : 0;
      cells_at_2 += value == 2 ? 1 : 0;
    }
  }
  EXPECT_EQ(cells_at_4, 20);
  EXPECT_EQ(cells_at_2, 26);
  ExpectOddRowsBlackAndPixelPairsEqual(screen);
}

TEST(FrameStep, AfterTheWarmUpTheValleyIsBrightestAndEveryInteriorCellIsLit) {
  const std::vector<uint8_t>& screen = StartUp().screen_after_warm_up;
  // A cell with code 0 averages only itself, so it gains 4 in each of the 50 frames and ends at
  // 200. An average of several cells plus its share of the bias cannot grow faster, so 200 is also
  // the maximum.
  for (const uint16_t cell : ListCells(0)) {
    EXPECT_EQ(LeftPixel(screen.data(), cell / GridColumns, cell % GridColumns), 200) << cell;
  }
  EXPECT_EQ(*std::max_element(screen.begin(), screen.end()), 200);
  for (int row = 1; row < GridRows - 1; ++row) {
    for (int col = 1; col < GridColumns - 1; ++col) {
      EXPECT_GT(LeftPixel(screen.data(), row, col), 0) << "row " << row << ", col " << col;
    }
  }
  ExpectOddRowsBlackAndPixelPairsEqual(screen);
}

// On a Screen of random values, with a different right pixel in every cell and random odd
// rows, each interior cell gets the average of its left pixel and its lower neighbours' with
// bias -2; border cells and odd rows keep what they held.
TEST(FrameStep, AveragesTheLeftPixelsOfTheCodedNeighboursWithTheFadeBias) {
  const StartUpRecord& record = StartUp();
  const std::vector<int> codes = CodesByCell();
  std::mt19937 generator(16);
  std::uniform_int_distribution<int> level(0, 255);
  uint8_t* const screen = pc::Screen();
  for (int offset = 0; offset < base::ScreenBytes; ++offset) {
    screen[offset] = static_cast<uint8_t>(level(generator));
  }
  // The expected averages come from this copy, so a step that read a neighbour it had already
  // rewritten would fail.
  const std::vector<uint8_t> before(screen, screen + base::ScreenBytes);

  flow16::FrameStep();

  for (int y = 1; y < base::ScreenHeight; y += 2) {
    for (int x = 0; x < base::ScreenWidth; ++x) {
      ASSERT_EQ(screen[y * base::ScreenWidth + x], before[y * base::ScreenWidth + x]);
    }
  }
  for (int row = 0; row < GridRows; ++row) {
    for (int col = 0; col < GridColumns; ++col) {
      const int cell = row * GridColumns + col;
      if (IsBorder(row, col)) {
        EXPECT_EQ(LeftPixel(screen, row, col), LeftPixel(before.data(), row, col));
        EXPECT_EQ(RightPixel(screen, row, col), RightPixel(before.data(), row, col));
        continue;
      }
      int sum = LeftPixel(before.data(), row, col);
      int count = 1;
      for (const int16_t offset : flow16::NeighbourOffsets) {
        const int neighbour = cell + offset;
        if (record.terrain[neighbour] < record.terrain[cell]) {
          sum += LeftPixel(before.data(), neighbour / GridColumns, neighbour % GridColumns);
          ++count;
        }
      }
      ASSERT_EQ(count, 1 + std::popcount(static_cast<unsigned>(codes[cell])));
      // The bias can take a dark cell below zero: a sum of 1 with count 1 gives -1, which is kept
      // at 0. With sum 0 and count 3, -2/3 already truncates to 0.
      const int expected = std::clamp((sum - 2) / count, 0, 255);
      EXPECT_EQ(LeftPixel(screen, row, col), expected) << "row " << row << ", col " << col;
      EXPECT_EQ(RightPixel(screen, row, col), expected) << "row " << row << ", col " << col;
    }
  }
}

}  // namespace
}  // namespace flow16test
