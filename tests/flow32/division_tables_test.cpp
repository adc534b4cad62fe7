/*
 * Checks the layout and edge values of flow32's division tables, which share one array with a
 * sub-table per divisor. Entry finds a quotient by adding the sum to the start of the divisor's
 * sub-table.
 */
#include "flow32/division_tables.h"

#include <gtest/gtest.h>

#include "flow32/state.h"
#include "tests/flow32/started_program.h"

using namespace flow32;

namespace {

class DivisionTablesTest : public ::testing::Test {
 protected:
  void SetUp() override { flow32test::BuildStartedProgram(); }

  static int Entry(int divisor, int sum) {
    return state.DivisionTables[state.TableStarts[divisor - 1] + sum];
  }
};

TEST_F(DivisionTablesTest, SubTablesFollowOneAnother) {
  EXPECT_EQ(state.bias, 4);
  for (int divisor = 1; divisor <= DivisorCount; ++divisor) {
    EXPECT_EQ(state.TableStarts[divisor - 1],
              static_cast<uint32_t>((divisor - 1) * DivisionTableEntries));
  }
}

TEST_F(DivisionTablesTest, EntriesAtTheEdges) {
  struct Case {
    int divisor, first_sum, last_sum, value;
  };
  // The values follow (sum + 4) / divisor, rounded down and capped at 255. For divisor 9, sum 4
  // gives 8 / 9 = 0 and sum 5 gives 9 / 9 = 1.
  for (const Case& c :
       {Case{1, 0, 0, 4}, Case{1, 250, 250, 254}, Case{1, 251, 2295, 255}, Case{2, 0, 0, 2},
        Case{2, 506, 506, 255}, Case{2, 508, 508, 255}, Case{2, 510, 510, 255}, Case{9, 0, 4, 0},
        Case{9, 5, 5, 1}, Case{9, 2295, 2295, 255}}) {
    for (int sum = c.first_sum; sum <= c.last_sum; ++sum) {
      EXPECT_EQ(Entry(c.divisor, sum), c.value) << "d = " << c.divisor << ", entry " << sum;
    }
  }
}

}  // namespace
