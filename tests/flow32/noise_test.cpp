/*
 * Steps the 16-bit noise register through NextNoiseBit and checks the bits it yields, the state
 * that never changes and the length of its cycle. Each test loads the register itself, since the
 * state is shared by the whole process.
 */
#include "flow32/noise.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "flow32/state.h"
#include "tests/flow32/started_program.h"

using namespace flow32;

namespace {

// Sets the register for one test and puts the program's state back afterwards.
class NoiseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    flow32test::BuildStartedProgram();
    saved_ = state.NoiseLfsr;
  }
  void TearDown() override { state.NoiseLfsr = saved_; }

 private:
  uint16_t saved_ = 0;
};

TEST_F(NoiseTest, FirstSeventeenBitsAreTheLoadValueThenFeedback) {
  state.NoiseLfsr = 0x6502;
  std::vector<int> bits;
  for (int k = 0; k < 17; ++k) {
    bits.push_back(NextNoiseBit());
  }
  // 0x6502 comes out lowest bit first: 02 gives 0 1 0 0 0 0 0 0, 65 gives 1 0 1 0 0 1 1 0, and the
  // seventeenth bit is the first from feedback.
  EXPECT_EQ(bits, (std::vector<int>{0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 1}));
}

TEST_F(NoiseTest, AllOnesIsAFixedPointThatYieldsOnes) {
  state.NoiseLfsr = 0xFFFF;
  for (int k = 0; k < 100; ++k) {
    ASSERT_EQ(NextNoiseBit(), 1);
    ASSERT_EQ(state.NoiseLfsr, 0xFFFF);
  }
}

// The cycle takes in every 16-bit state but all ones, which only leads to itself. The step limit
// ends the loop if the load value never returns.
TEST_F(NoiseTest, LoadValueReturnsAfter65535Steps) {
  state.NoiseLfsr = 0x6502;
  int steps = 0;
  do {
    NextNoiseBit();
    ++steps;
  } while (state.NoiseLfsr != 0x6502 && steps <= 65536);
  EXPECT_EQ(steps, 65535);
}

}  // namespace
