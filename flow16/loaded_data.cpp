/*
 * Puts the program's globals back to zero, false or null, so that no table pointer from an earlier
 * run survives into a restart.
 */
#include "flow16/division_tables.h"
#include "flow16/flow16.h"
#include "flow16/frame_step.h"
#include "flow16/sparks.h"
#include "flow16/terrain.h"

namespace flow16 {

void LoadFlow16Data() {
  AllocateTables = false;
  DivisionTables = {};
  ActiveTable = nullptr;
  ActiveOffsets = {};
  SparkX = {};
  SparkY = {};
  SparkVx = {};
  SparkVy = {};
  RowOffsets = {};
  RawTerrain = {};
  CellGrid = {};
  CodeDivisors = {};
  CellListHeads = {};
}

}  // namespace flow16
