/*
 * Sets the program's global tables, buffers, bias and noise register to fixed starting values, so
 * that nothing an earlier run left in them reaches the next.
 */
#include <algorithm>
#include <iterator>

#include "flow32/cell_lists.h"
#include "flow32/division_tables.h"
#include "flow32/flow32.h"
#include "flow32/frame.h"
#include "flow32/noise.h"
#include "flow32/terrain.h"

void LoadFlow32Data() {
  CellLists = {};
  std::fill(std::begin(DivisionTables), std::end(DivisionTables), 0);
  std::fill(std::begin(TableStarts), std::end(TableStarts), 0);
  bias = 0;
  std::fill(std::begin(FrameBuffers), std::end(FrameBuffers), 0);
  NoiseLfsr = 0x6502;
  std::fill(std::begin(Terrain), std::end(Terrain), 0);
}
