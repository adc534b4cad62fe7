// The program's start-up, run once per test process in the program's own order, with what the
// tests look at copied out at each stage (later stages overwrite it).
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "flow16/division_tables.h"
#include "flow16/grid.h"
#include "flow16/sparks.h"

namespace flow16test {

using Tables = std::array<std::vector<uint16_t>, flow16::DivisorCount>;

struct StartUpRecord {
  std::vector<int16_t> raw_heights;  // RawTerrain before the list links replace its interior
  std::vector<uint8_t> terrain;      // CellGrid when BuildTerrain returns
  Tables warm_up_tables;             // bias +4
  Tables fade_tables;                // bias -2
  std::array<uint16_t*, flow16::DivisorCount> warm_up_blocks;
  std::array<uint16_t*, flow16::DivisorCount> fade_blocks;
  std::vector<uint8_t> screen_after_first_frame;
  std::vector<uint8_t> screen_after_warm_up;
  std::array<int16_t, flow16::SparkCount> start_x, start_y, vx, vy;
  std::vector<std::pair<int, int>> first_flickers;  // (row, col), in increasing order
};

// The DOS memory of the record's machine holds the nine blocks and not one byte more.
inline constexpr std::size_t RecordMemoryBytes = flow16::DivisorCount * flow16::TableBytes;

const StartUpRecord& StartUp();

// The cells of the list of `code` in list order, through the live heads and links; a list that
// does not end within CellCount cells is cut there.
std::vector<uint16_t> ListCells(int code);

// The cell (row, col) as the Screen shows it: its left and right pixel.
inline uint8_t LeftPixel(const uint8_t* screen, int row, int col) {
  return screen[row * flow16::ScreenBytesPerCellRow + 2 * col];
}
inline uint8_t RightPixel(const uint8_t* screen, int row, int col) {
  return screen[row * flow16::ScreenBytesPerCellRow + 2 * col + 1];
}

inline bool IsBorder(int row, int col) {
  return row == 0 || row == flow16::GridRows - 1 || col == 0 || col == flow16::GridColumns - 1;
}

}  // namespace flow16test
