// The fixed terrain of flow16: a noisy cone, smoothed, classified into slope codes and threaded
// into one cell list per code.
#pragma once

namespace flow16 {

inline constexpr int RowOffsetCount = 500;

// Runs the five steps below in order. Takes the first two Random draws of every cell.
void BuildTerrain();

void BuildRowOffsets();
void BuildRawTerrain();
void SmoothTerrain();
void BuildCodeTables();
void BuildSlopeCodes();

}  // namespace flow16
