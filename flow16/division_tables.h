// The nine division tables of flow16: entry j of the table for divisor d is
// clamp((j + bias) div d, 0, 255) in both bytes, ready to be stored as a cell's two pixels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace flow16 {

inline constexpr int DivisorCount = 9;
inline constexpr int TableEntries = 2296;  // 0..9 x 255, the largest sum of a cell and 8 neighbours
inline constexpr std::size_t TableBytes = TableEntries * sizeof(uint16_t);

// While set, BuildDivisionTables obtains its blocks from DOS memory; the first build clears it.
extern bool AllocateTables;
// DivisionTables[d - 1] is the block for divisor d.
extern std::array<uint16_t*, DivisorCount> DivisionTables;

void BuildDivisionTables(int16_t bias);

}  // namespace flow16
