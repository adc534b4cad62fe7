/*
 * Fills the shared state's tables, allocating each one only while AllocateTables is set; once that
 * is cleared, a call overwrites the same memory for its new bias.
 */
#include "flow16/division_tables.h"

#include "flow16/state.h"
#include "platform/pc/runtime.h"

namespace flow16 {

void BuildDivisionTables(int16_t bias) {
  state.bias = bias;
  for (int16_t divisor = 1; divisor <= DivisorCount; ++divisor) {
    if (state.AllocateTables) {
      state.DivisionTables[divisor - 1] = static_cast<uint16_t*>(pc::runtime::GetMem(TableBytes));
    }
    uint16_t* const table = state.DivisionTables[divisor - 1];
    for (int16_t sum = 0; sum < TableEntries; ++sum) {
      int16_t value = static_cast<int16_t>((sum + bias) / divisor);
      if (value > 255) {
        value = 255;
      }
      if (value < 0) {
        value = 0;
      }
      // This puts the value in both bytes: 2 becomes 514, or 0x0202.
      table[sum] = static_cast<uint16_t>(value * 256 + value);
    }
  }
  state.AllocateTables = false;
}

}  // namespace flow16
