/*
 * Starts a helper program through PeakResidentBytes and holds the reported peak between bounds,
 * while this process itself keeps 96 MB in use.
 */
#include "bench/peak_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr uint64_t Megabyte = 1 << 20;

std::optional<uint64_t> PeakOf(const char* megabytes, const char* exit_code = "0",
                               const char* path = TOUCH_MEMORY_PATH) {
  char* arguments[] = {const_cast<char*>(path), const_cast<char*>(megabytes),
                       const_cast<char*>(exit_code), nullptr};
  char* environment[] = {nullptr};
  return flowbench::PeakResidentBytes(path, arguments, environment);
}

TEST(PeakMemory, IsTheProgramsOwnNotThatOfTheProcessThatStartedIt) {
  // This process holds far more than either program.
  const std::size_t held = 96 * Megabyte;
  const std::unique_ptr<char[]> memory(new char[held]);
  // Writing makes the pages resident; memory merely allocated might not count.
  std::memset(memory.get(), 1, held);

  const std::optional<uint64_t> small = PeakOf("1");
  ASSERT_TRUE(small.has_value());
  // A figure that took in the parent's 96 MB would break this bound.
  EXPECT_LT(*small, 16 * Megabyte);
  const std::optional<uint64_t> large = PeakOf("40");
  ASSERT_TRUE(large.has_value());
  EXPECT_GE(*large, 40 * Megabyte);
  EXPECT_LT(*large, 56 * Megabyte);
  // Reading the buffer back keeps it in use until both runs are over.
  EXPECT_EQ(memory[held / 2], 1);
}

TEST(PeakMemory, IsNoneForARunThatFailsOrCannotStart) {
  EXPECT_FALSE(PeakOf("1", "3").has_value());
  EXPECT_FALSE(PeakOf("1", "0", "/nonexistent/program").has_value());
}

}  // namespace
