/*
 * Checks the built terrain at five known points and by two figures taken over the whole array.
 */
#include "flow32/terrain.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "flow32/grid.h"
#include "flow32/state.h"
#include "tests/flow32/started_program.h"

using namespace flow32;

namespace {

class TerrainTest : public ::testing::Test {
 protected:
  void SetUp() override { flow32test::BuildStartedProgram(); }
};

TEST_F(TerrainTest, CornersAndCentre) {
  struct Case {
    int x, y, height;
  };
  // The corners differ slightly because the middle of an even-sized grid falls between cells.
  for (const Case& c : {Case{0, 0, 250}, Case{319, 0, 249}, Case{0, 199, 250}, Case{319, 199, 248},
                        Case{160, 100, 1}}) {
    EXPECT_EQ(state.Terrain[GridWidth * c.y + c.x], c.height)
        << "at (" << c.x << ", " << c.y << ")";
  }
}

TEST_F(TerrainTest, HighestIs250And215CellsAreZero) {
  // These totals can catch a change that misses the five sampled points.
  EXPECT_EQ(*std::max_element(std::begin(state.Terrain), std::end(state.Terrain)), 250);
  EXPECT_EQ(std::count(std::begin(state.Terrain), std::end(state.Terrain), 0), 215);
}

}  // namespace
