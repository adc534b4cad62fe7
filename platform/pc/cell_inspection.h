// Why a cell of a program has its value at a keyboard poll, as the program's own data tell it:
// what a person studying a frame is shown of the pixel under the pointer.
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
  // flow16: the cell was stamped white this frame, before the frame read it.
  bool spark = false;
  bool flicker = false;
};

}  // namespace pc
