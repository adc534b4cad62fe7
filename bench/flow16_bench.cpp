// One flow16 FrameStep (read-back and kernels) beside the direct formulation of the same step,
// the walk of its lists and the floor of the bytes it touches.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/frame_summary.h"
#include "flow16/division_tables.h"
#include "flow16/frame_step.h"
#include "flow16/grid.h"
#include "flow16/sparks.h"
#include "flow16/state.h"
#include "flow16/terrain.h"
#include "platform/machine/testing.h"
#include "platform/pc/pc.h"

namespace {

using namespace flow16;

constexpr int InteriorCells = (GridColumns - 2) * (GridRows - 2);
constexpr int16_t WarmUpBias = 4;
constexpr int16_t FadeBias = -2;
constexpr int WarmUpFrames = 50;
constexpr int LitFrames = 100;
constexpr int HeadlessRunFrames = 12000;  // start-up is then under 1 % of the run
constexpr int StepOverWalkCalls = 50;     // a turn of some milliseconds, well above the clock

// The heights the slope codes came from: the program's own copy becomes the read-back array.
std::array<uint8_t, CellCount> Heights;

// The program as its main loop finds it, some frames into the fade.
void StartProgram() {
  host::machine::testing::ResetMachine();
  pc::SetVideoMode(base::GraphicsMode13h);
  flow16::state.AllocateTables = true;
  BuildTerrain();
  Heights = flow16::state.CellGrid;
  BuildDivisionTables(WarmUpBias);
  for (int frame = 0; frame < WarmUpFrames; ++frame) {
    FrameStep();
  }
  BuildDivisionTables(FadeBias);
  SetUpSparks();
  for (int frame = 0; frame < LitFrames; ++frame) {
    MoveSparks();
    StampFlickers();
    FrameStep();
  }
}

uint16_t CellScreenOffset(int row, int col) {
  return static_cast<uint16_t>(row * ScreenBytesPerCellRow + 2 * col);
}

// The same step without the cell lists and the division tables: the cells copied off the Screen,
// then every neighbour of every cell tested against the terrain, and a division per cell.
void DirectFrameStep(uint8_t* screen) {
  static std::array<uint8_t, CellCount> brightness;
  for (int row = 0; row < GridRows; ++row) {
    for (int col = 0; col < GridColumns; ++col) {
      brightness[row * GridColumns + col] = screen[CellScreenOffset(row, col)];
    }
  }
  for (int row = 1; row < GridRows - 1; ++row) {
    for (int col = 1; col < GridColumns - 1; ++col) {
      const int cell = row * GridColumns + col;
      int sum = brightness[cell];
      int divisor = 1;
      for (const int16_t offset : NeighbourOffsets) {
        if (Heights[cell + offset] < Heights[cell]) {
          sum += brightness[cell + offset];
          ++divisor;
        }
      }
      const uint8_t value = static_cast<uint8_t>(std::clamp((sum + FadeBias) / divisor, 0, 255));
      screen[CellScreenOffset(row, col)] = value;
      screen[CellScreenOffset(row, col) + 1] = value;
    }
  }
}

// Follows the next-links of the 256 lists and nothing else: each step waits for the link before.
// The index is as wide as the kernels', so that no widening lengthens the chain.
int WalkLists() {
  int cells = 0;
  for (int code = 0; code < SlopeCodeCount; ++code) {
    for (std::size_t cell = flow16::state.CellListHeads[code]; cell != ListEnd;
         cell = static_cast<uint16_t>(flow16::state.RawTerrain[cell])) {
      ++cells;
    }
  }
  return cells;
}

// The loads and stores that no frame step can do without, with no work between them: every
// cell's pixel pair read into the cell array, as the read-back does, and both pixels of every
// interior cell written from it.
void TouchStepBytes(uint8_t* __restrict screen, uint8_t* __restrict cells) {
  for (int row = 0; row < GridRows; ++row) {
    for (int col = 0; col < GridColumns; ++col) {
      uint16_t pixel_pair;
      std::memcpy(&pixel_pair, screen + CellScreenOffset(row, col), sizeof pixel_pair);
      cells[row * GridColumns + col] = static_cast<uint8_t>(pixel_pair);
    }
  }
  for (int row = 1; row < GridRows - 1; ++row) {
    uint8_t* const pixels = screen + CellScreenOffset(row, 0);
    const uint8_t* const row_cells = cells + row * GridColumns;
    for (int col = 1; col < GridColumns - 1; ++col) {
      pixels[2 * col] = row_cells[col];
      pixels[2 * col + 1] = row_cells[col];
    }
  }
}

// The timed loops run frame steps only: the picture fades as no sparks are drawn, and a frame
// step's work does not depend on the brightness it carries (a black Screen times the same).
void Flow16FrameStep(benchmark::State& state) {
  for (auto _ : state) {
    FrameStep();
  }
  flowbench::CountInteriorCells(state, InteriorCells);
}

void Flow16Direct(benchmark::State& state) {
  uint8_t* const screen = pc::Screen();
  for (auto _ : state) {
    DirectFrameStep(screen);
    benchmark::ClobberMemory();
  }
  flowbench::CountInteriorCells(state, InteriorCells);
  const std::vector<uint8_t> before(screen, screen + base::ScreenBytes);
  DirectFrameStep(screen);
  const std::vector<uint8_t> direct(screen, screen + base::ScreenBytes);
  std::copy(before.begin(), before.end(), screen);
  FrameStep();
  if (!std::equal(direct.begin(), direct.end(), screen)) {
    state.SkipWithError("the direct formulation gives another frame than the frame step");
  }
}

void Flow16ListWalk(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(WalkLists());
  }
  flowbench::CountInteriorCells(state, InteriorCells);
  if (WalkLists() != InteriorCells) {
    state.SkipWithError("the lists do not hold every interior cell once");
  }
}

// The frame step and the list walk in turns, for their ratio on a machine whose speed changes.
void Flow16StepOverWalk(benchmark::State& state) {
  flowbench::PairStepWithWalk(
      state, [] { FrameStep(); }, [] { benchmark::DoNotOptimize(WalkLists()); }, StepOverWalkCalls);
}

void Flow16Floor(benchmark::State& state) {
  uint8_t* const screen = pc::Screen();
  for (auto _ : state) {
    TouchStepBytes(screen, flow16::state.CellGrid.data());
    benchmark::ClobberMemory();
  }
  flowbench::CountInteriorCells(state, InteriorCells);
}

// The main loop's test for a waiting key: the BIOS buffer's tail and head, with no key script
// and no captures.
void Flow16Poll(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(pc::ReadBiosDataWord(pc::BiosKeyboardTailOffset));
    benchmark::DoNotOptimize(pc::ReadBiosDataWord(pc::BiosKeyboardHeadOffset));
  }
}

// The built program, so that its frame rate is measured beside the frame step it is predicted
// from. Its warm-up frame steps come before the first frame the stand-in counts.
void Flow16HeadlessRun(benchmark::State& state) {
  flowbench::RunHeadless(state, FLOW16_PATH, HeadlessRunFrames, WarmUpFrames + HeadlessRunFrames);
}

BENCHMARK(Flow16FrameStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(Flow16Direct)->Unit(benchmark::kMicrosecond);
BENCHMARK(Flow16ListWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(Flow16StepOverWalk)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Flow16Floor)->Unit(benchmark::kMicrosecond);
BENCHMARK(Flow16Poll);
BENCHMARK(Flow16HeadlessRun)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  StartProgram();
  return flowbench::RunWithSummary(
      argc, argv,
      {"flow16", "Flow16FrameStep", "Flow16Direct", "Flow16ListWalk", "Flow16StepOverWalk",
       "Flow16Floor", "Flow16Poll", "Flow16HeadlessRun", InteriorCells});
}
