// The grid of cells: one cell per Screen pixel, so a cell index is also its Screen offset.
#pragma once

#include <array>
#include <cstdint>

namespace flow32 {

inline constexpr int GridWidth = 320;
inline constexpr int GridHeight = 200;
inline constexpr int CellCount = GridWidth * GridHeight;

// Offsets of the eight neighbours in slope-code bit order, bit 7 (north-west) first.
inline constexpr std::array<int32_t, 8> NeighbourOffsets = {
    -GridWidth - 1, -GridWidth, -GridWidth + 1, -1, +1, GridWidth - 1, GridWidth, GridWidth + 1};

}  // namespace flow32
