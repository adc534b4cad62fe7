/*
 * Fills nine sub-tables laid end to end, 2296 entries each, so that divisor 3 starts at 4592.
 */
#include "flow32/division_tables.h"

#include <algorithm>

#include "flow32/state.h"

namespace flow32 {

void BuildDivisionTables(int32_t table_bias) {
  state.bias = table_bias;
  uint32_t offset = 0;
  for (int32_t divisor = 1; divisor <= DivisorCount; ++divisor) {
    state.TableStarts[divisor - 1] = offset;
    for (int32_t sum = 0; sum < DivisionTableEntries; ++sum) {
      // With bias 4, sum 255 over divisor 1 gives 259, cut to 255.
      state.DivisionTables[offset++] =
          static_cast<uint8_t>(std::clamp((sum + state.bias) / divisor, 0, 255));
    }
  }
}

}  // namespace flow32
