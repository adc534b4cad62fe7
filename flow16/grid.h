// The cell grid of flow16 and how a cell sits on the Screen.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace flow16 {

inline constexpr int16_t GridColumns = 160;
inline constexpr int16_t GridRows = 100;
inline constexpr int16_t CellCount = GridColumns * GridRows;

// One row of cells spans two screen rows of 320 bytes: the even one carries it, the odd one
// stays black.
inline constexpr uint16_t ScreenBytesPerCellRow = 2 * 320;

inline constexpr int SlopeCodeCount = 256;
inline constexpr uint16_t ListEnd = 0xFFFF;

// Neighbour offsets in slope-code bit order, bit 7 (north-west) first, bit 0 (south-east) last.
inline constexpr std::array<int16_t, 8> NeighbourOffsets = {
    -GridColumns - 1, -GridColumns, -GridColumns + 1, -1, +1,
    GridColumns - 1,  GridColumns,  GridColumns + 1};

// Writes both pixels of a cell with one 16-bit store; the low byte goes to the left pixel.
inline void StoreCellWord(uint8_t* screen, uint16_t screen_offset, uint16_t word) {
  std::memcpy(screen + screen_offset, &word, sizeof word);
}

}  // namespace flow16
