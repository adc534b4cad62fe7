#include "platform/machine/pacer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

TEST(Pacer, SpacesPollsOnTheClockFromTheFirstUntilStopped) {
  pc::Pacer pacer(200.0);
  EXPECT_FALSE(pacer.DueTime(1));
  const auto start = std::chrono::steady_clock::now();
  // Poll 21 is due 20 / 200 s after poll 1, whatever came between.
  const auto due = pacer.DueTime(21);
  ASSERT_TRUE(due);
  EXPECT_GE(*due - start, std::chrono::milliseconds(99));
  EXPECT_LE(*due - start, std::chrono::milliseconds(101));
  pacer.Stop();
  EXPECT_FALSE(pacer.DueTime(22));
}

}  // namespace
