/*
 * Runs flow16's terrain building, warm-up frames, fade tables and spark set-up on a freshly reset
 * machine, copying results out of the shared flow16::state and the Screen between the stages.
 * StartUp does this on its first call and returns the same record afterwards. ListCells is
 * different: it walks the lists as they stand in state at the moment of the call.
 */
#include "start_up_record.h"

#include <algorithm>
#include <cstring>

#include "flow16/frame_step.h"
#include "flow16/state.h"
#include "flow16/terrain.h"
#include "platform/machine/testing.h"
#include "platform/pc/pc.h"

namespace flow16test {
namespace {

std::vector<uint8_t> CopyScreen() {
  return std::vector<uint8_t>(pc::Screen(), pc::Screen() + base::ScreenBytes);
}

Tables CopyTables() {
  Tables tables;
  for (int d = 0; d < flow16::DivisorCount; ++d) {
    tables[d].assign(flow16::state.DivisionTables[d],
                     flow16::state.DivisionTables[d] + flow16::TableEntries);
  }
  return tables;
}

StartUpRecord Record() {
  using namespace flow16;
  StartUpRecord record;
  // The memory has room for a single set of division tables, so a second set of blocks could not
  // fit beside the first.
  host::machine::testing::ResetMachine(RecordMemoryBytes);
  flow16::state.AllocateTables = true;

  BuildRowOffsets();
  BuildRawTerrain();
  record.raw_heights.assign(flow16::state.RawTerrain.begin(), flow16::state.RawTerrain.end());
  SmoothTerrain();
  BuildCodeTables();
  BuildSlopeCodes();
  record.terrain.assign(flow16::state.CellGrid.begin(), flow16::state.CellGrid.end());

  BuildDivisionTables(4);
  record.warm_up_tables = CopyTables();
  // The block addresses are kept beside the contents, so that the blocks of the two builds can be
  // compared.
  record.warm_up_blocks = flow16::state.DivisionTables;
  FrameStep();
  record.screen_after_first_frame = CopyScreen();
  for (int frame = 2; frame <= 50; ++frame) {
    FrameStep();
  }
  record.screen_after_warm_up = CopyScreen();

  BuildDivisionTables(-2);
  record.fade_tables = CopyTables();
  record.fade_blocks = flow16::state.DivisionTables;

  SetUpSparks();
  // Positions and velocities are copied here because MoveSparks runs below.
  record.start_x = flow16::state.SparkX;
  record.start_y = flow16::state.SparkY;
  record.vx = flow16::state.SparkVx;
  record.vy = flow16::state.SparkVy;

  // The first main-loop pass up to its flickers, stamped on a cleared Screen to find them.
  MoveSparks();
  std::memset(pc::Screen(), 0, base::ScreenBytes);
  StampFlickers();
  for (int row = 0; row < GridRows; ++row) {
    for (int col = 0; col < GridColumns; ++col) {
      if (LeftPixel(pc::Screen(), row, col) != 0) {
        record.first_flickers.emplace_back(row, col);
      }
    }
  }
  return record;
}

}  // namespace

const StartUpRecord& StartUp() {
  static const StartUpRecord record = Record();
  return record;
}

std::vector<uint16_t> ListCells(int code) {
  StartUp();
  std::vector<uint16_t> cells;
  // The size limit ends the walk even if the links form a cycle.
  for (uint16_t cell = flow16::state.CellListHeads[code];
       cell != flow16::ListEnd && cells.size() < flow16::CellCount;
       cell = static_cast<uint16_t>(flow16::state.RawTerrain[cell])) {
    cells.push_back(cell);
  }
  return cells;
}

}  // namespace flow16test
