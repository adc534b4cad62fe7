// Every quotient the frames need, so that no frame divides.
#pragma once

#include <cstdint>

inline constexpr int DivisorCount = 9;             // a cell and up to eight neighbours
inline constexpr int DivisionTableEntries = 2296;  // sums 0..9 x 255

// Sub-table for divisor d starts at TableStarts[d - 1]; entry j is
// clamp((j + bias) / d, 0, 255), the division truncating toward zero.
extern uint8_t DivisionTables[DivisorCount * DivisionTableEntries];
extern uint32_t TableStarts[DivisorCount];
extern int32_t bias;

void BuildDivisionTables(int32_t table_bias);
