// The state flow32 has built when its frame loop begins, built once per test process because
// the noise register starts from its load-time value only once.
#pragma once

#include <cstdint>
#include <vector>

namespace flow32test {

// Builds the Terrain, the CellLists and the DivisionTables (bias 4) on first use.
void BuildStartedProgram();

bool IsBorder(int cell);

// The slope code of an interior cell, worked out from the Terrain by row and column.
uint8_t ExpectedSlopeCode(int cell);

// The cells of one list, head first.
std::vector<uint16_t> ListCells(uint8_t code);

// One frame by the closed formula, dividing per cell: v' = min(255, (v + S + 4) / (n + 1)).
void ExpectedFrame(const uint8_t* source, uint8_t* destination);

}  // namespace flow32test
