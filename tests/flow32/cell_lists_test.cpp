/*
 * Checks the lists that group flow32's interior cells by slope code: membership, order, sizes and
 * contact with the border. The fixture builds the started program before each test, and the tests
 * then read the lists through ListCells, comparing each cell's list with the code that
 * ExpectedSlopeCode gives for it.
 */
#include "flow32/cell_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <vector>

#include "flow32/grid.h"
#include "flow32/state.h"
#include "tests/flow32/started_program.h"

using namespace flow32;

namespace {

using flow32test::IsBorder;
using flow32test::ListCells;

class CellListsTest : public ::testing::Test {
 protected:
  void SetUp() override { flow32test::BuildStartedProgram(); }
};

TEST_F(CellListsTest, EveryInteriorCellIsInTheListOfItsCodeOnce) {
  std::vector<int> times_listed(CellCount, 0);
  for (int code = 0; code < SlopeCodeCount; ++code) {
    for (const uint16_t cell : ListCells(static_cast<uint8_t>(code))) {
      ASSERT_LT(cell, CellCount);
      ++times_listed[cell];
      EXPECT_EQ(flow32test::ExpectedSlopeCode(cell), code) << "cell " << cell;
    }
  }
  for (int cell = 0; cell < CellCount; ++cell) {
    // Counting visits catches both a cell missing from the lists and one listed twice.
    EXPECT_EQ(times_listed[cell], IsBorder(cell) ? 0 : 1) << "cell " << cell;
  }
}

TEST_F(CellListsTest, EveryListIsNonEmptyAndInDecreasingIndex) {
  for (int code = 0; code < SlopeCodeCount; ++code) {
    const std::vector<uint16_t> cells = ListCells(static_cast<uint8_t>(code));
    EXPECT_FALSE(cells.empty()) << "list " << code;
    EXPECT_TRUE(std::is_sorted(cells.begin(), cells.end(), std::greater<>())) << "list " << code;
    // is_sorted with greater accepts equal neighbours, so repeats need this separate check.
    EXPECT_TRUE(std::adjacent_find(cells.begin(), cells.end()) == cells.end()) << "list " << code;
  }
}

TEST_F(CellListsTest, ListSizes) {
  EXPECT_EQ(ListCells(0).size(), 49u);
  for (const uint8_t code : {62, 90, 153, 166, 174}) {
    EXPECT_EQ(ListCells(code).size(), 1u) << "list " << int{code};
  }
  std::size_t one_bit_cells = 0;
  std::size_t longest_other = 0;
  for (int code = 0; code < SlopeCodeCount; ++code) {
    const std::size_t size = ListCells(static_cast<uint8_t>(code)).size();
    if (std::popcount(static_cast<unsigned>(code)) == 1) {
      one_bit_cells += size;
    }
    if (code != 255) {
      longest_other = std::max(longest_other, size);
    }
  }
  // On a black screen with bias 4, these cells become 4 / 2 = 2 and the 49 of code 0 become 4 / 1
  // = 4, the counts the run test finds in frame 1.
  EXPECT_EQ(one_bit_cells, 387u);
  EXPECT_GT(ListCells(255).size(), longest_other);
}

TEST_F(CellListsTest, CellsWhoseCodeTakesInABorderNeighbour) {
  int cells = 0;
  for (int code = 0; code < SlopeCodeCount; ++code) {
    for (const uint16_t cell : ListCells(static_cast<uint8_t>(code))) {
      bool takes_border = false;
      for (int bit = 0; bit < 8; ++bit) {
        takes_border |= (code & (0x80 >> bit)) && IsBorder(cell + NeighbourOffsets[bit]);
      }
      // A cell counts once, however many of its code's bits point at border cells.
      cells += takes_border ? 1 : 0;
    }
  }
  EXPECT_EQ(cells, 458);
}

}  // namespace
