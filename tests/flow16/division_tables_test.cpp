#include "flow16/division_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "flow16/state.h"
#include "platform/machine/testing.h"
#include "start_up_record.h"

namespace flow16test {
namespace {

using flow16::DivisorCount;
using flow16::TableEntries;

// Entry j of the table for divisor d, as the plain formula has it.
int Expected(int j, int bias, int d) {
  return std::clamp((j + bias) / d, 0, 255);
}

void ExpectTables(const Tables& tables, int bias) {
  for (int d = 1; d <= DivisorCount; ++d) {
    ASSERT_EQ(tables[d - 1].size(), static_cast<std::size_t>(TableEntries));
    for (int j = 0; j < TableEntries; ++j) {
      const uint16_t entry = tables[d - 1][j];
      ASSERT_EQ(entry >> 8, entry & 0xFF) << "d " << d << ", j " << j;
      ASSERT_EQ(entry & 0xFF, Expected(j, bias, d)) << "d " << d << ", j " << j;
    }
  }
}

TEST(DivisionTables, WarmUpBiasPlusFour) {
  const Tables& tables = StartUp().warm_up_tables;
  ExpectTables(tables, 4);
  EXPECT_EQ(tables[0][0], 0x0404);
  EXPECT_EQ(tables[0][250], 0xFEFE);
  EXPECT_EQ(tables[0][251], 0xFFFF);
  EXPECT_EQ(tables[4][0], 0x0000);
  EXPECT_EQ(tables[4][1], 0x0101);
  EXPECT_EQ(tables[8][2295], 0xFFFF);
}

TEST(DivisionTables, FadeBiasMinusTwoTruncatesTowardZero) {
  const Tables& tables = StartUp().fade_tables;
  ExpectTables(tables, -2);
  for (int d = 1; d <= DivisorCount; ++d) {
    EXPECT_EQ(tables[d - 1][0], 0);
    EXPECT_EQ(tables[d - 1][1], 0);
    EXPECT_EQ(tables[d - 1][2], 0);
  }
  EXPECT_EQ(tables[0][255], 0xFDFD);
  EXPECT_EQ(tables[8][2295], 0xFEFE);
}

// The record's DOS memory holds exactly nine blocks, so a second allocation would have ended
// the test process with run-time error 203.
TEST(DivisionTables, SecondBuildRefillsTheSameBlocks) {
  const StartUpRecord& record = StartUp();
  EXPECT_EQ(record.fade_blocks, record.warm_up_blocks);
  for (const uint16_t* block : record.warm_up_blocks) {
    EXPECT_NE(block, nullptr);
  }
  EXPECT_FALSE(flow16::state.AllocateTables);
}

void ReportBlocksObtained() {
  int obtained = 0;
  for (const uint16_t* block : flow16::state.DivisionTables) {
    obtained += block != nullptr ? 1 : 0;
  }
  std::fprintf(stderr, "blocks obtained: %d\n", obtained);
}

// The run-time error ends the process, so the count of blocks obtained is told at its exit.
TEST(DivisionTablesDeathTest, MemoryShortOfTheSixthBlockFailsOnThatBlock) {
  EXPECT_EXIT(
      {
        host::machine::testing::ResetMachine(6 * flow16::TableBytes - 1);
        flow16::state.DivisionTables.fill(nullptr);
        flow16::state.AllocateTables = true;
        std::atexit(ReportBlocksObtained);
        flow16::BuildDivisionTables(4);
      },
      testing::ExitedWithCode(203), "blocks obtained: 5\n");
}

}  // namespace
}  // namespace flow16test
