// The fixed terrain of flow16: a noisy cone, smoothed, classified into slope codes and threaded
// into one cell list per code.
#pragma once

#include <array>
#include <cstdint>

#include "flow16/grid.h"

namespace flow16 {

inline constexpr int RowOffsetCount = 500;

// Entry k = (k div 5) x 320: cell i lies at Screen offset 2 x i + RowOffsets[i >> 5].
extern std::array<uint16_t, RowOffsetCount> RowOffsets;
// Raw heights; once the lists are built, the word of an interior cell is its next-link.
extern std::array<int16_t, CellCount> RawTerrain;
// The smoothed heights (the terrain), until the first frame step makes it the brightness snapshot.
extern std::array<uint8_t, CellCount> CellGrid;
// 1 + the number of set bits of the code: the divisor, and the number of its division table.
extern std::array<uint8_t, SlopeCodeCount> CodeDivisors;
// First cell of each code's list, or ListEnd.
extern std::array<uint16_t, SlopeCodeCount> CellListHeads;

// Runs the five steps below in order. Takes the first two Random draws of every cell.
void BuildTerrain();

void BuildRowOffsets();
void BuildRawTerrain();
void SmoothTerrain();
void BuildCodeTables();
void BuildSlopeCodes();

}  // namespace flow16
