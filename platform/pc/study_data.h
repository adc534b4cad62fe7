// Why a cell of a program has its value at a keyboard poll, as the program's own data tell it:
// what a person studying a frame is shown of the pixel under the pointer; and the maps of all its
// cells that study mode's overlays show.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

struct CellInspection {
  int column = 0, row = 0;  // the cell in the program's grid
  int index = 0;            // its index in the program's arrays
  // A border cell is read as a neighbour but never written; the rest is for interior cells.
  bool interior = false;
  uint8_t code = 0;  // its slope code: bit 7 the north-west neighbour ... bit 0 the south-east
  int n = 0;         // the neighbours that count: the code's set bits
  // The values the frame read, from the state at its start: the cell's own, and each
  // neighbour's in bit order (north-west first), of which only the code's set bits count.
  uint8_t own = 0;
  std::array<uint8_t, 8> neighbours{};
  int sum = 0;  // of the neighbours that count
  int bias = 0;
  // The division table's entry for own + sum: clamp((own + sum + bias) / (n + 1), 0, 255).
  int value = 0;
  // The program stamps cells white before a frame reads them (flow16); if so, whether a spark
  // or a flicker stamped this one this frame.
  bool stamps = false;
  bool spark = false;
  bool flicker = false;
};

// How a program's cells lie on the Screen: cell (column, row) covers the cell_width x cell_height
// pixels from (column x cell_width, row x cell_height), and its index is row x across + column.
struct CellGrid {
  int across = 0, down = 0;
  int cell_width = 1, cell_height = 1;
  int count() const { return across * down; }
};

// What an overlay map holds for each cell.
enum class Overlay : uint8_t {
  Heights,         // the terrain's height
  NeighbourCount,  // n, the neighbours that count (0..8); NoNeighbourCount for a border cell
  Changed,         // 1 where the value differs from the frame before's, else 0
  Sparks,          // SparkNow, FlickerNow, a spark's track 1 .. SparkTrackFrames frames ago, or 0
};
inline constexpr uint8_t NoNeighbourCount = 0xFF;
inline constexpr uint8_t SparkNow = 0xFF;    // a spark stamped the cell this frame
inline constexpr uint8_t FlickerNow = 0xFE;  // a flicker did, and no spark
inline constexpr int SparkTrackFrames = 70;  // a second of the sparks' track

}  // namespace pc
