/*
 * Checks the 16-bit noise register by its output bits, its fixed point and its period, with the
 * register set by hand in each test.
 */
#include "flow32/noise.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/flow32/started_program.h"

namespace {

// Sets the register for one test and puts the program's state back afterwards.
class NoiseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    flow32test::BuildStartedProgram();
    saved_ = NoiseLfsr;
  }
  void TearDown() override { NoiseLfsr = saved_; }

 private:
  uint16_t saved_ = 0;
};

TEST_F(NoiseTest, FirstSeventeenBitsAreTheLoadValueThenFeedback) {
  NoiseLfsr = 0x6502;
  std::vector<int> bits;
  for (int k = 0; k < 17; ++k) {
    bits.push_back(NextNoiseBit());
  }
  // The first 16 values are 0x6502 read from bit 0 upwards (02h gives 0, 1, then six zeros); the
  // 17th is the first fed-back bit.
  EXPECT_EQ(bits, (std::vector<int>{0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 1}));
}

TEST_F(NoiseTest, AllOnesIsAFixedPointThatYieldsOnes) {
  NoiseLfsr = 0xFFFF;
  for (int k = 0; k < 100; ++k) {
    ASSERT_EQ(NextNoiseBit(), 1);
    ASSERT_EQ(NoiseLfsr, 0xFFFF);
  }
}

TEST_F(NoiseTest, LoadValueReturnsAfter65535Steps) {
  NoiseLfsr = 0x6502;
  int steps = 0;
  // The register already holds the load value, so one step must come before the comparison; the
  // step limit ends the loop if the value does not come back.
  do {
    NextNoiseBit();
    ++steps;
  } while (NoiseLfsr != 0x6502 && steps <= 65536);
  // All ones maps to itself, so the other 65535 of the 65536 states form one cycle.
  EXPECT_EQ(steps, 65535);
}

}  // namespace
