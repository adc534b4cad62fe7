#include "flow32/study_data.h"

#include <algorithm>
#include <bit>

#include "flow32/cell_lists.h"
#include "flow32/grid.h"
#include "flow32/state.h"

namespace flow32 {

namespace {

// The code whose list holds `cell`; an interior cell is on exactly one.
uint8_t ListHolding(int cell) {
  for (int code = 0; code < SlopeCodeCount; ++code) {
    for (uint16_t i = state.CellLists.heads[code]; i != EndOfList; i = state.CellLists.next[i]) {
      if (i == cell)
        return static_cast<uint8_t>(code);
    }
  }
  return 0;
}

}  // namespace

std::optional<pc::CellInspection> InspectPixel(int x, int y) {
  pc::CellInspection cell{.column = x, .row = y, .index = GridWidth * y + x};
  cell.interior = x > 0 && y > 0 && x < GridWidth - 1 && y < GridHeight - 1;
  if (!cell.interior)
    return cell;
  // At a poll the roles have just been exchanged: the destination is what the frame read.
  const uint8_t* const read = state.FrameBuffers + state.destination;
  cell.code = ListHolding(cell.index);
  cell.n = std::popcount(cell.code);
  cell.own = read[cell.index];
  for (int bit = 0; bit < 8; ++bit) {
    cell.neighbours[bit] = read[cell.index + NeighbourOffsets[bit]];
    if (cell.code & (0x80 >> bit))
      cell.sum += cell.neighbours[bit];
  }
  cell.bias = state.bias;
  cell.value = state.DivisionTables[state.TableStarts[cell.n] + cell.own + cell.sum];
  return cell;
}

bool FillOverlay(pc::Overlay which, uint8_t* cells) {
  switch (which) {
    case pc::Overlay::Heights:
      std::copy(std::begin(state.Terrain), std::end(state.Terrain), cells);
      return true;
    case pc::Overlay::NeighbourCount:
      std::fill(cells, cells + CellCount, pc::NoNeighbourCount);
      for (int code = 0; code < SlopeCodeCount; ++code) {
        for (uint16_t i = state.CellLists.heads[code]; i != EndOfList; i = state.CellLists.next[i])
          cells[i] = static_cast<uint8_t>(std::popcount(static_cast<unsigned>(code)));
      }
      return true;
    case pc::Overlay::Changed: {
      // The source holds the frame just run, the destination the one before.
      const uint8_t* const now = state.FrameBuffers + state.source;
      const uint8_t* const before = state.FrameBuffers + state.destination;
      for (int i = 0; i < CellCount; ++i)
        cells[i] = now[i] != before[i] ? 1 : 0;
      return true;
    }
    case pc::Overlay::Sparks:
      return false;
  }
  return false;
}

}  // namespace flow32
