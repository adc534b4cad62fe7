/*
 * Checks the tables and lists that flow16 derives from its terrain: row offsets, raw and smoothed
 * heights, and the cell list of each slope code. The heights come from the copies in the StartUp
 * record, because the list links later take the place of raw heights, while offsets, divisors and
 * lists are read from the live flow16::state. Each test therefore calls StartUp before it touches
 * that state.
 */
#include "flow16/terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <set>

#include "flow16/state.h"
#include "start_up_record.h"

namespace flow16test {
namespace {

using flow16::CellCount;
using flow16::GridColumns;
using flow16::GridRows;

int Cell(int row, int col) {
  return row * GridColumns + col;
}

TEST(Terrain, RowOffsetsPlaceEveryCellOnItsEvenRowPixelPair) {
  StartUp();
  EXPECT_EQ(flow16::state.RowOffsets[0], 0);
  EXPECT_EQ(flow16::state.RowOffsets[4], 0);
  EXPECT_EQ(flow16::state.RowOffsets[5], 320);
  EXPECT_EQ(flow16::state.RowOffsets[499], 99 * 320);
  for (int row = 0; row < GridRows; ++row) {
    for (int col = 0; col < GridColumns; ++col) {
      const int cell = Cell(row, col);
      // A row of 160 cells is five groups of 32, so cell >> 5 never mixes two rows. 2 * cell
      // advances 320 bytes per row, but cell rows lie 640 apart, so each row's offset adds another
      // 320: cell 160 gives 320 + 320 = 640.
      ASSERT_EQ(2 * cell + flow16::state.RowOffsets[cell >> 5], 640 * row + 2 * col) << cell;
    }
  }
  EXPECT_EQ(2 * 15999 + flow16::state.RowOffsets[15999 >> 5], 198 * 320 + 318);
}

TEST(Terrain, RawAndSmoothedHeightsOfTheFirstAndTheCentreCell) {
  const StartUpRecord& record = StartUp();
  EXPECT_EQ(record.raw_heights[Cell(0, 0)], 188);
  // The multiset compares the three heights without fixing which neighbour has which. With the
  // cell's own 188 they average (188 + 186 + 188 + 190) / 4 = 188, the smoothed height expected
  // below.
  std::multiset<int> neighbours = {record.raw_heights[Cell(0, 1)], record.raw_heights[Cell(1, 0)],
                                   record.raw_heights[Cell(1, 1)]};
  EXPECT_EQ(neighbours, (std::multiset<int>{186, 188, 190}));
  EXPECT_EQ(record.terrain[Cell(0, 0)], 188);
  EXPECT_EQ(record.raw_heights[Cell(50, 80)], 84);
}

TEST(Terrain, SmoothingAveragesTheCellsInsideTheGrid) {
  const StartUpRecord& record = StartUp();
  struct Case {
    int row, col, count;
  };
  const Case cases[] = {{0, 0, 4},  {99, 159, 4}, {0, 159, 4}, {0, 80, 6}, {99, 1, 6},
                        {50, 0, 6}, {50, 159, 6}, {50, 80, 9}, {1, 1, 9},  {98, 158, 9}};
  for (const Case& c : cases) {
    int sum = 0;
    int count = 0;
    for (int r = c.row - 1; r <= c.row + 1; ++r) {
      for (int col = c.col - 1; col <= c.col + 1; ++col) {
        if (r >= 0 && r < GridRows && col >= 0 && col < GridColumns) {
          sum += record.raw_heights[Cell(r, col)];
          ++count;
        }
      }
    }
    // A corner averages 4 cells, an edge 6 and the interior 9, the cell itself included; the
    // quotient is rounded down.
    ASSERT_EQ(count, c.count);
    EXPECT_EQ(record.terrain[Cell(c.row, c.col)], sum / c.count)
        << "row " << c.row << ", col " << c.col;
  }
}

TEST(Terrain, EveryInteriorCellIsInTheListOfItsCodeOnceAndNoBorderCellIs) {
  const StartUpRecord& record = StartUp();
  std::vector<int> list_of(CellCount, -1);
  int border_bits = 0;
  for (int code = 0; code < flow16::SlopeCodeCount; ++code) {
    const std::vector<uint16_t> cells = ListCells(code);
    // Sorted when read backwards, so the list itself runs from the highest cell index to the
    // lowest.
    EXPECT_TRUE(std::is_sorted(cells.rbegin(), cells.rend())) << "code " << code;
    for (const uint16_t cell : cells) {
      ASSERT_LT(cell, CellCount);
      ASSERT_EQ(list_of[cell], -1) << "cell " << cell << " in two lists";
      list_of[cell] = code;
      int expected = 0;
      for (const int16_t offset : flow16::NeighbourOffsets) {
        const int neighbour = cell + offset;
        const bool lower = record.terrain[neighbour] < record.terrain[cell];
        // Each step shifts the earlier bits up, so after eight neighbours the first offset sits in
        // bit 7 and the last in bit 0.
        expected = 2 * expected + (lower ? 1 : 0);
        if (lower && IsBorder(neighbour / GridColumns, neighbour % GridColumns)) {
          // Counts pairs of a cell and a lower border neighbour, so one cell can add more than
          // one.
          ++border_bits;
        }
      }
      EXPECT_EQ(code, expected) << "cell " << cell;
    }
  }
  for (int row = 0; row < GridRows; ++row) {
    for (int col = 0; col < GridColumns; ++col) {
      EXPECT_EQ(list_of[Cell(row, col)] == -1, IsBorder(row, col)) << row << ", " << col;
    }
  }
  EXPECT_EQ(border_bits, 148);
}

TEST(Terrain, ListSizesByNumberOfSetBitsAndTheExtremeCodes) {
  StartUp();
  std::array<int, 9> cells_by_bits{};
  int distinct_codes = 0;
  for (int code = 0; code < flow16::SlopeCodeCount; ++code) {
    const std::size_t size = ListCells(code).size();
    cells_by_bits[std::popcount(static_cast<unsigned>(code))] += static_cast<int>(size);
    distinct_codes += size > 0 ? 1 : 0;
    EXPECT_EQ(flow16::state.CodeDivisors[code], 1 + std::popcount(static_cast<unsigned>(code)));
  }
  EXPECT_EQ(distinct_codes, 62);
  EXPECT_EQ(cells_by_bits[0], 20);
  EXPECT_EQ(cells_by_bits[1], 26);
  EXPECT_EQ(cells_by_bits[2], 731);
  // The interior has 98 * 158 = 15484 cells; taking away the other sizes, 1048 in all, leaves
  // 14436 for three and four bits together.
  EXPECT_EQ(cells_by_bits[3] + cells_by_bits[4], 98 * 158 - 20 - 26 - 731 - 259 - 7 - 4 - 1);
  EXPECT_EQ(cells_by_bits[5], 259);
  EXPECT_EQ(cells_by_bits[6], 7);
  EXPECT_EQ(cells_by_bits[7], 4);
  EXPECT_EQ(cells_by_bits[8], 1);

  for (const uint16_t cell : ListCells(0)) {
    EXPECT_GE(cell / GridColumns, 43);
    EXPECT_LE(cell / GridColumns, 56);
    EXPECT_GE(cell % GridColumns, 76);
    EXPECT_LE(cell % GridColumns, 84);
  }
  EXPECT_EQ(ListCells(255), std::vector<uint16_t>{54 * GridColumns + 79});
}

}  // namespace
}  // namespace flow16test
