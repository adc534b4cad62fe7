// The nine division tables of flow16: entry j of the table for divisor d is
// clamp((j + bias) div d, 0, 255) in both bytes, ready to be stored as a cell's two pixels.
#pragma once

#include <cstddef>
#include <cstdint>

namespace flow16 {

inline constexpr int DivisorCount = 9;
inline constexpr int TableEntries = 2296;  // 0..9 x 255, the largest sum of a cell and 8 neighbours
inline constexpr std::size_t TableBytes = TableEntries * sizeof(uint16_t);

// Fills the state's DivisionTables for `bias`, and keeps it as their bias.
void BuildDivisionTables(int16_t bias);

}  // namespace flow16
