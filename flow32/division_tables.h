// Every quotient the frames need, so that no frame divides.
#pragma once

#include <cstdint>

namespace flow32 {

inline constexpr int DivisorCount = 9;             // a cell and up to eight neighbours
inline constexpr int DivisionTableEntries = 2296;  // sums 0..9 x 255

// Fills the state's DivisionTables and TableStarts for `table_bias`, and keeps it as its bias.
void BuildDivisionTables(int32_t table_bias);

}  // namespace flow32
