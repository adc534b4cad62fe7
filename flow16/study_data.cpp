/*
 * Answers questions about the frame on the Screen from the state, without changing it:
 * InspectPixel explains one cell, FillOverlay maps all of them. Both rest on CellGrid still
 * holding what the last FrameStep read, after the stamps and before its kernels wrote, and on the
 * cell lists threaded through RawTerrain.
 */
#include "flow16/study_data.h"

#include <algorithm>
#include <cstddef>

#include "flow16/grid.h"
#include "flow16/state.h"
#include "platform/pc/pc.h"

namespace flow16 {

namespace {

// The code whose list holds `cell`; an interior cell is on exactly one. The links are the words
// of the raw terrain.
uint8_t ListHolding(int cell) {
  // No code is stored per cell, so the lists are searched. A cell on no list would yield 0, which
  // is also a real code; InspectPixel therefore returns before this call for border cells.
  for (int code = 0; code < SlopeCodeCount; ++code) {
    for (uint16_t i = state.CellListHeads[code]; i != ListEnd;
         i = static_cast<uint16_t>(state.RawTerrain[i])) {
      if (i == cell)
        return static_cast<uint8_t>(code);
    }
  }
  return 0;
}

template <std::size_t N>
bool Holds(const std::array<uint16_t, N>& cells, int cell) {
  return std::find(cells.begin(), cells.end(), cell) != cells.end();
}

}  // namespace

std::optional<pc::CellInspection> InspectPixel(int x, int y) {
  if (y % 2 != 0)
    return std::nullopt;
  // Pixel (7, 4) belongs to column 3, row 2, which is cell 2 * 160 + 3 = 323.
  const int column = x / 2;
  const int row = y / 2;
  pc::CellInspection cell{.column = column, .row = row, .index = row * GridColumns + column};
  cell.interior = column > 0 && row > 0 && column < GridColumns - 1 && row < GridRows - 1;
  cell.stamps = true;
  cell.spark = Holds(state.SparkCells, cell.index);
  cell.flicker = Holds(state.FlickerCells, cell.index);
  if (!cell.interior)
    return cell;
  cell.code = ListHolding(cell.index);
  const int divisor = state.CodeDivisors[cell.code];
  cell.n = divisor - 1;
  cell.own = state.CellGrid[cell.index];
  for (int bit = 0; bit < 8; ++bit) {
    cell.neighbours[bit] = state.CellGrid[cell.index + NeighbourOffsets[bit]];
    if (cell.code & (0x80 >> bit))
      cell.sum += cell.neighbours[bit];
  }
  cell.bias = state.bias;
  // An own value of 10 and set neighbours of 20 and 30 read entry 60 of the table for divisor 3.
  // The entry is a pixel pair, and its low byte is the left pixel.
  cell.value = state.DivisionTables[divisor - 1][cell.own + cell.sum] & 0xFF;
  return cell;
}

namespace {

// The 2x2 cells a spark stamps from `first`.
void MarkSpark(uint8_t* cells, uint16_t first, uint8_t value) {
  for (const int offset : {0, 1, int{GridColumns}, GridColumns + 1})
    cells[first + offset] = value;
}

}  // namespace

bool FillOverlay(pc::Overlay which, uint8_t* cells) {
  switch (which) {
    case pc::Overlay::Heights:
      std::copy(state.Heights.begin(), state.Heights.end(), cells);
      return true;
    case pc::Overlay::NeighbourCount:
      // The lists reach the interior cells only, so the border keeps this mark.
      std::fill(cells, cells + CellCount, pc::NoNeighbourCount);
      for (int code = 0; code < SlopeCodeCount; ++code) {
        for (uint16_t i = state.CellListHeads[code]; i != ListEnd;
             i = static_cast<uint16_t>(state.RawTerrain[i]))
          cells[i] = static_cast<uint8_t>(state.CodeDivisors[code] - 1);
      }
      return true;
    case pc::Overlay::Changed: {
      // The frame before left each cell as the frame step read it, but where this pass stamped
      // it: there, the value the first stamp on it wrote over.
      std::array<uint8_t, CellCount> before = state.CellGrid;
      // Undone in reverse of the stamping, flickers before sparks and last before first. If a
      // spark and then a flicker hit a cell of value 40, they recorded 40 and 255; undoing writes
      // 255 and then 40, where the other order would leave 255.
      for (std::size_t k = FlickerCount; k-- > 0;)
        before[state.FlickerCells[k]] = state.FlickerCellsWere[k];
      for (std::size_t k = state.SparkCells.size(); k-- > 0;)
        before[state.SparkCells[k]] = state.SparkCellsWere[k];
      const uint8_t* const screen = pc::Screen();
      for (int i = 0; i < CellCount; ++i)
        cells[i] = screen[2 * i + state.RowOffsets[i >> 5]] != before[i] ? 1 : 0;
      return true;
    }
    case pc::Overlay::Sparks:
      std::fill(cells, cells + CellCount, uint8_t{0});
      // Oldest pass first, so that a later one wins where tracks cross. Adding SparkTrackFrames
      // keeps the index from going negative: with SparkTrackNext at 0, age 1 is the last entry.
      for (int age = state.SparkTrackLength; age >= 1; --age) {
        const auto& places = state.SparkTrack[(state.SparkTrackNext - age + pc::SparkTrackFrames) %
                                              pc::SparkTrackFrames];
        for (const uint16_t first : places)
          MarkSpark(cells, first, static_cast<uint8_t>(age));
      }
      // The current stamps go over the track, and sparks over flickers on a shared cell.
      for (const uint16_t cell : state.FlickerCells)
        cells[cell] = pc::FlickerNow;
      for (const uint16_t cell : state.SparkCells)
        cells[cell] = pc::SparkNow;
      return true;
  }
  return false;
}

}  // namespace flow16
