/*
 * Packs the quotient tables end to end in one byte array, each found through its recorded start.
 */
#include "flow32/division_tables.h"

#include <algorithm>

uint8_t DivisionTables[DivisorCount * DivisionTableEntries];
uint32_t TableStarts[DivisorCount];
int32_t bias;

void BuildDivisionTables(int32_t table_bias) {
  bias = table_bias;
  uint32_t offset = 0;
  for (int32_t divisor = 1; divisor <= DivisorCount; ++divisor) {
    // Starts lie 2296 entries apart, so divisor 3 begins at 4592.
    TableStarts[divisor - 1] = offset;
    for (int32_t sum = 0; sum < DivisionTableEntries; ++sum) {
      DivisionTables[offset++] = static_cast<uint8_t>(std::clamp((sum + bias) / divisor, 0, 255));
    }
  }
}
