/*
 * Advances the cell grid one frame at a time over the started program's terrain and checks the
 * brightness it gives. The expected values come from three sources: small numbers worked out from
 * black, the closed formula per cell, and the same frame with its slope codes run in another
 * order. The tests hand their frame to Step as a function pointer, so RunFrame and the reordered
 * runners can be swapped freely.
 */
#include "flow32/frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <numeric>
#include <random>
#include <vector>

#include "flow32/cell_lists.h"
#include "flow32/grid.h"
#include "flow32/state.h"
#include "tests/flow32/started_program.h"

using namespace flow32;

namespace {

using flow32test::ExpectedSlopeCode;
using flow32test::IsBorder;

using Cells = std::vector<uint8_t>;

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override { flow32test::BuildStartedProgram(); }

  // Runs one frame and checks that the Screen got exactly the new values.
  static Cells Step(const Cells& source, void (*run)(const uint8_t*, uint8_t*, uint8_t*)) {
    // Both buffers start at zero, so a cell that the run leaves alone compares equal, and one
    // written to a single buffer shows up unless its value is 0.
    Cells destination(CellCount, 0);
    Cells screen(CellCount, 0);
    run(source.data(), destination.data(), screen.data());
    EXPECT_EQ(screen, destination);
    return destination;
  }

  // Any brightness on interior cells, black borders, as in a running program.
  static Cells RandomFrame() {
    // The fixed seed gives the same cells on each call, so a failure can be repeated.
    std::mt19937 generator(1);
    Cells cells(CellCount, 0);
    for (int cell = 0; cell < CellCount; ++cell) {
      cells[cell] = IsBorder(cell) ? 0 : static_cast<uint8_t>(generator());
    }
    return cells;
  }

  static void RunCodesDescending(const uint8_t* source, uint8_t* destination, uint8_t* screen) {
    // The counter is signed because the loop ends at -1; an unsigned one would wrap and never
    // stop.
    for (int code = SlopeCodeCount - 1; code >= 0; --code) {
      RunSlopeCode(static_cast<uint8_t>(code), source, destination, screen);
    }
  }

  static void RunCodesShuffled(const uint8_t* source, uint8_t* destination, uint8_t* screen) {
    std::vector<int> codes(SlopeCodeCount);
    std::iota(codes.begin(), codes.end(), 0);
    std::shuffle(codes.begin(), codes.end(), std::mt19937(7));
    for (const int code : codes) {
      RunSlopeCode(static_cast<uint8_t>(code), source, destination, screen);
    }
  }
};

TEST_F(FrameTest, FirstTwoFramesFromBlack) {
  const Cells frame1 = Step(Cells(CellCount, 0), &RunFrame);
  const Cells frame2 = Step(frame1, &RunFrame);
  for (int cell = 0; cell < CellCount; ++cell) {
    if (IsBorder(cell)) {
      ASSERT_EQ(frame1[cell], 0);
      ASSERT_EQ(frame2[cell], 0);
      continue;
    }
    const uint8_t code = ExpectedSlopeCode(cell);
    const int n = std::popcount(code);
    // From black the sum is 0, which leaves 4 / (n + 1) in whole numbers: 4, 2, 1, 1, and 0 from n
    // = 4 on.
    const int expected = n == 0 ? 4 : n == 1 ? 2 : n <= 3 ? 1 : 0;
    ASSERT_EQ(frame1[cell], expected) << "cell " << cell << ", code " << int{code};
    if (code == 0) {
      // With no neighbour counted, a cell keeps its own 4 and gains the bias: (4 + 4) / 1 = 8.
      ASSERT_EQ(frame2[cell], 8) << "cell " << cell;
    }
  }
}

TEST_F(FrameTest, MatchesTheClosedFormula) {
  const Cells source = RandomFrame();
  Cells expected(CellCount, 0);
  flow32test::ExpectedFrame(source.data(), expected.data());
  EXPECT_EQ(Step(source, &RunFrame), expected);
}

// A code that read what another code had just written would give a different frame here.
TEST_F(FrameTest, CodeOrderDoesNotChangeTheResult) {
  const Cells source = RandomFrame();
  const Cells ascending = Step(source, &RunFrame);
  EXPECT_EQ(Step(source, &RunCodesDescending), ascending);
  EXPECT_EQ(Step(source, &RunCodesShuffled), ascending);
}

}  // namespace
