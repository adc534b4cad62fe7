/*
 * Checks how sparks move, how they bounce, and which cells sparks and flickers turn white.
 * Positions are in hundredths of a cell, so x 8000, y 5000 lies in column 80, row 50. The start
 * velocities and the first flickers come from the StartUp() record, while the other tests write
 * flow16::state and then call MoveSparks, or clear the shared Screen before stamping so that
 * nothing drawn earlier is counted.
 */
#include "flow16/sparks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "flow16/state.h"
#include "platform/pc/pc.h"
#include "start_up_record.h"

namespace flow16test {
namespace {

using flow16::GridColumns;
using flow16::GridRows;
using flow16::SparkCount;

TEST(Sparks, SpeedsAndVelocitiesFromTheSequenceAfterTheTerrain) {
  const StartUpRecord& record = StartUp();
  // The speeds are compared with the length of the rounded velocity: spark 1 has (-156, 120),
  // length 196.8, against 197.
  const int speeds[SparkCount] = {197, 172, 239, 199, 218, 214, 211, 201, 248, 245, 244};
  const int vx[SparkCount] = {-156, 10, 171, -198, 128, 48, -187, 187, -83, -120, 239};
  const int vy[SparkCount] = {120, -172, 167, 17, -176, 208, -98, -73, 234, -213, 48};
  for (int spark = 0; spark < SparkCount; ++spark) {
    EXPECT_EQ(record.start_x[spark], 8000);
    EXPECT_EQ(record.start_y[spark], 5000);
    EXPECT_EQ(record.vx[spark], vx[spark]) << "spark " << spark + 1;
    EXPECT_EQ(record.vy[spark], vy[spark]) << "spark " << spark + 1;
    // Each component is rounded, so the length is within half a diagonal of the speed.
    EXPECT_NEAR(std::hypot(record.vx[spark], record.vy[spark]), speeds[spark], std::sqrt(0.5))
        << "spark " << spark + 1;
  }
}

void PlaceAllSparks(int x, int y, int vx, int vy) {
  // The start-up has to run before the positions are written, or it would overwrite them.
  StartUp();
  for (int spark = 0; spark < SparkCount; ++spark) {
    flow16::state.SparkX[spark] = static_cast<int16_t>(x);
    flow16::state.SparkY[spark] = static_cast<int16_t>(y);
    flow16::state.SparkVx[spark] = static_cast<int16_t>(vx);
    flow16::state.SparkVy[spark] = static_cast<int16_t>(vy);
  }
}

// Positions may run from 300 to 15699 across and from 300 to 9699 down, both ends included. A step
// that would leave this range is not taken on that axis: the position stays and the velocity
// changes sign, while the other axis is judged by itself.
TEST(Sparks, MoveBouncesOnlyOffTheMargin) {
  struct Case {
    int x, y, vx, vy;                          // before the move
    int moved_x, moved_y, moved_vx, moved_vy;  // after it
  };
  const Case cases[] = {
      {400, 5000, -156, 0, 400, 5000, 156, 0},      // would reach 244: back, reversed
      {400, 5000, -100, 0, 300, 5000, -100, 0},     // 300 is inside
      {399, 5000, -100, 0, 399, 5000, 100, 0},      // 299 is not
      {15599, 5000, 100, 0, 15699, 5000, 100, 0},   // 15699 is inside
      {15600, 5000, 100, 0, 15600, 5000, -100, 0},  // 15700 is not
      {8000, 400, 0, -100, 8000, 300, 0, -100},     // the same for y
      {8000, 399, 0, -100, 8000, 399, 0, 100},
      {8000, 9599, 0, 100, 8000, 9699, 0, 100},
      {8000, 9600, 0, 100, 8000, 9600, 0, -100},
      {350, 9650, -100, 100, 350, 9650, 100, -100},    // both axes in the same pass
      {8000, 5000, -156, 120, 7844, 5120, -156, 120},  // inside: a plain step
  };
  for (const Case& c : cases) {
    PlaceAllSparks(c.x, c.y, c.vx, c.vy);
    flow16::MoveSparks();
    for (int spark = 0; spark < SparkCount; ++spark) {
      EXPECT_EQ(flow16::state.SparkX[spark], c.moved_x) << c.x << ", " << c.y;
      EXPECT_EQ(flow16::state.SparkY[spark], c.moved_y) << c.x << ", " << c.y;
      EXPECT_EQ(flow16::state.SparkVx[spark], c.moved_vx) << c.x << ", " << c.y;
      EXPECT_EQ(flow16::state.SparkVy[spark], c.moved_vy) << c.x << ", " << c.y;
    }
  }
}

// The first call refuses 400 - 156 = 244 and only turns the velocity round; the second moves to
// 400 + 156 = 556.
TEST(Sparks, AfterABounceTheSparkMovesTheOtherWay) {
  PlaceAllSparks(400, 5000, -156, 0);
  flow16::MoveSparks();
  flow16::MoveSparks();
  EXPECT_EQ(flow16::state.SparkX[0], 556);
  EXPECT_EQ(flow16::state.SparkVx[0], 156);
}

// Every white cell of the Screen as (row, col); fails if a cell's pixels differ or any odd row
// is lit.
std::vector<std::pair<int, int>> WhiteCells() {
  const uint8_t* const screen = pc::Screen();
  std::vector<std::pair<int, int>> cells;
  for (int y = 1; y < base::ScreenHeight; y += 2) {
    for (int x = 0; x < base::ScreenWidth; ++x) {
      // An ASSERT cannot be used in a function that returns a value, so the scan goes on after a
      // failure.
      EXPECT_EQ(screen[y * base::ScreenWidth + x], 0) << "x " << x << ", y " << y;
    }
  }
  for (int row = 0; row < GridRows; ++row) {
    for (int col = 0; col < GridColumns; ++col) {
      const uint8_t left = LeftPixel(screen, row, col);
      EXPECT_EQ(RightPixel(screen, row, col), left) << "row " << row << ", col " << col;
      EXPECT_TRUE(left == 0 || left == 255) << "row " << row << ", col " << col;
      if (left == 255) {
        // Cells are added row by row, so the list comes out sorted and expected lists must be in
        // the same order.
        cells.emplace_back(row, col);
      }
    }
  }
  return cells;
}

// This is the largest position allowed: 15699 / 100 is column 156 and 9699 / 100 is row 96, so the
// 2 x 2 stamp reaches column 157 and row 97. Zero velocity keeps the move from shifting it.
TEST(Sparks, StampCoversTheSparksCellAndTheCellsRightAndBelow) {
  PlaceAllSparks(15699, 9699, 0, 0);
  std::memset(pc::Screen(), 0, base::ScreenBytes);
  flow16::MoveSparks();
  const std::vector<std::pair<int, int>> expected = {{96, 156}, {96, 157}, {97, 156}, {97, 157}};
  EXPECT_EQ(WhiteCells(), expected);
}

TEST(Flickers, TheTenCellsOfTheFirstPass) {
  std::vector<std::pair<int, int>> expected = {{62, 82}, {64, 68}, {56, 71}, {56, 61}, {37, 87},
                                               {45, 98}, {46, 68}, {30, 61}, {34, 74}, {40, 104}};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(StartUp().first_flickers, expected);
}

TEST(Flickers, FillExactlyTheBoxAroundTheCentre) {
  StartUp();
  std::memset(pc::Screen(), 0, base::ScreenBytes);
  // Ten flickers a pass make 50000 stamps over 40 x 50 = 2000 cells, about 25 for a cell, enough
  // to reach them all. Comparing the whole list also shows that none fell outside the box.
  for (int pass = 0; pass < 5000; ++pass) {
    flow16::StampFlickers();
  }
  std::vector<std::pair<int, int>> box;
  for (int row = 30; row <= 69; ++row) {
    for (int col = 55; col <= 104; ++col) {
      box.emplace_back(row, col);
    }
  }
  EXPECT_EQ(WhiteCells(), box);
}

}  // namespace
}  // namespace flow16test
