/*
 * Holds the random numbers, rounding and long double maths of the runtime, and the DOS memory
 * allocator, to exact or tightly bounded values. The random draws share machine state, so the
 * tests that draw reset the machine first, while the allocator tests build a memory of their own.
 */
#include "platform/pc/runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/machine/testing.h"
#include "platform/pc/dos_memory.h"

namespace {

TEST(Runtime, RandomFollowsItsFixedSequenceFromStateZero) {
  host::machine::testing::ResetMachine();
  std::vector<uint16_t> draws;
  for (int i = 0; i < 8; ++i)
    draws.push_back(pc::runtime::Random(100));
  EXPECT_EQ(draws, (std::vector<uint16_t>{0, 3, 86, 20, 27, 67, 31, 16}));
}

TEST(Runtime, RandomOfZeroIsZeroAndStillAdvances) {
  host::machine::testing::ResetMachine();
  // Had this call left the state alone, the next draw would give the first value, 0, and not 3.
  EXPECT_EQ(pc::runtime::Random(0), 0);
  EXPECT_EQ(pc::runtime::Random(100), 3);  // the second value of the sequence
}

TEST(Runtime, RoundTakesHalvesToTheEvenNeighbour) {
  struct Case {
    long double value;
    int32_t rounded;
  };
  const Case cases[] = {{2.5L, 2},  {3.5L, 4},    {-2.5L, -2}, {-3.5L, -4},   {0.5L, 0},
                        {-0.5L, 0}, {2.4999L, 2}, {-1.6L, -2}, {249.0L, 249}, {-155.7L, -156}};
  for (const Case& c : cases) {
    EXPECT_EQ(pc::runtime::Round(c.value), c.rounded) << static_cast<double>(c.value);
  }
}

TEST(Runtime, MathsWorksOnLongDouble) {
  EXPECT_EQ(pc::runtime::Sqrt(6400.0L), 80.0L);
  // Closer than a double can be: the routines keep the 64-bit significand.
  EXPECT_LT(pc::runtime::Sqrt(2.0L) - 1.41421356237309504880L, 1e-18L);
  // With the line before, this bounds the error to 1e-18 either way; neighbouring doubles near
  // 1.41 are about 2.2e-16 apart.
  EXPECT_GT(pc::runtime::Sqrt(2.0L) - 1.41421356237309504880L, -1e-18L);
  EXPECT_NEAR(static_cast<double>(pc::runtime::Sin(0.5L)), 0.479425538604203, 1e-15);
  EXPECT_NEAR(static_cast<double>(pc::runtime::Cos(0.5L)), 0.8775825618903728, 1e-15);
}

TEST(DosMemory, RoundsRequestsUpToEightAndRefusesWhatIsNotLeft) {
  // Of 48 bytes, 13 rounds up to 16 and 8 stays 8, which leaves 24. The request for 25 is refused
  // and takes nothing, so 24 still fits, and then not even 1 byte does.
  pc::DosMemory memory(48);
  auto* first = static_cast<std::byte*>(memory.Allocate(13));
  auto* second = static_cast<std::byte*>(memory.Allocate(8));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(second - first, 16);
  EXPECT_EQ(memory.free_bytes(), 24u);
  EXPECT_EQ(memory.Allocate(25), nullptr);
  EXPECT_NE(memory.Allocate(24), nullptr);
  EXPECT_EQ(memory.Allocate(1), nullptr);
}

TEST(DosMemory, GivesZeroBlocksAndAnAddressEvenForNone) {
  pc::DosMemory memory(pc::DefaultDosMemoryBytes);
  const auto* block = static_cast<const std::byte*>(memory.Allocate(pc::DefaultDosMemoryBytes));
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(std::all_of(block, block + pc::DefaultDosMemoryBytes,
                          [](std::byte byte) { return byte == std::byte{0}; }));
  // Null stands for a refusal, so a request for no bytes must still give an address.
  pc::DosMemory none(0);
  EXPECT_NE(none.Allocate(0), nullptr);
}

}  // namespace
