// One frame of flow32 beside the direct formulation of the same frame, the walk of its lists and
// the floor of the bytes it touches.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "bench/frame_summary.h"
#include "flow32/cell_lists.h"
#include "flow32/division_tables.h"
#include "flow32/frame.h"
#include "flow32/grid.h"
#include "flow32/state.h"
#include "flow32/terrain.h"
#include "platform/machine/testing.h"
#include "platform/pc/pc.h"

using namespace flow32;

namespace {

constexpr int InteriorCells = (GridWidth - 2) * (GridHeight - 2);
constexpr int32_t FlowBias = 4;
constexpr int WarmFrames = 300;  // from black, so that the frames hold a picture like a run's
constexpr int HeadlessRunFrames = 3000;  // start-up is then under 1 % of the run
constexpr int StepOverWalkCalls = 20;    // a turn of some milliseconds, well above the clock

// The program's own buffers and Screen, their roles swapped after every frame as in its loop.
struct FrameRoles {
  uint8_t* source = flow32::state.FrameBuffers;
  uint8_t* destination = flow32::state.FrameBuffers + CellCount;
  uint8_t* screen = nullptr;  // the stand-in PC's, once it is set up

  void Swap() { std::swap(source, destination); }
};

FrameRoles Frames;

// The program as its frame loop finds it, some frames into a run.
void StartProgram() {
  host::machine::testing::ResetMachine();
  pc::SetVideoMode(base::GraphicsMode13h);
  Frames.screen = pc::Screen();
  BuildTerrain();
  BuildCellLists();
  BuildDivisionTables(FlowBias);
  for (int frame = 0; frame < WarmFrames; ++frame) {
    RunFrame(Frames.source, Frames.destination, Frames.screen);
    Frames.Swap();
  }
}

// The same frame without the cell lists and the division tables: every neighbour of every cell
// tested against the terrain, and a division per cell.
void DirectFrame(const uint8_t* source, uint8_t* destination, uint8_t* screen) {
  for (int y = 1; y < GridHeight - 1; ++y) {
    for (int x = 1; x < GridWidth - 1; ++x) {
      const int cell = GridWidth * y + x;
      int sum = source[cell];
      int divisor = 1;
      for (const int32_t offset : NeighbourOffsets) {
        if (flow32::state.Terrain[cell + offset] <= flow32::state.Terrain[cell]) {
          sum += source[cell + offset];
          ++divisor;
        }
      }
      const uint8_t value = static_cast<uint8_t>(std::min(255, (sum + FlowBias) / divisor));
      destination[cell] = value;
      screen[cell] = value;
    }
  }
}

// Follows the next-links of the 256 lists and nothing else: each step waits for the link before.
// The index is as wide as the kernels', so that no widening lengthens the chain.
int WalkLists() {
  int cells = 0;
  for (int code = 0; code < SlopeCodeCount; ++code) {
    for (std::size_t i = flow32::state.CellLists.heads[code]; i != EndOfList;
         i = flow32::state.CellLists.next[i]) {
      ++cells;
    }
  }
  return cells;
}

// Reads the source and writes the destination and the screen at every interior cell, with no work.
void TouchFrameBytes(const uint8_t* source, uint8_t* destination, uint8_t* screen) {
  for (int y = 1; y < GridHeight - 1; ++y) {
    const int row = GridWidth * y + 1;
    std::copy_n(source + row, GridWidth - 2, destination + row);
    std::copy_n(source + row, GridWidth - 2, screen + row);
  }
}

void Flow32Frame(benchmark::State& state) {
  for (auto _ : state) {
    RunFrame(Frames.source, Frames.destination, Frames.screen);
    Frames.Swap();
  }
  flowbench::CountInteriorCells(state, InteriorCells);
}

void Flow32Direct(benchmark::State& state) {
  for (auto _ : state) {
    DirectFrame(Frames.source, Frames.destination, Frames.screen);
    benchmark::ClobberMemory();
    Frames.Swap();
  }
  flowbench::CountInteriorCells(state, InteriorCells);
  static uint8_t direct[CellCount], by_lists[CellCount], screen[CellCount];
  DirectFrame(Frames.source, direct, screen);
  RunFrame(Frames.source, by_lists, screen);
  if (!std::equal(std::begin(direct), std::end(direct), std::begin(by_lists))) {
    state.SkipWithError("the direct formulation gives another frame than the frame step");
  }
}

void Flow32ListWalk(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(WalkLists());
  }
  flowbench::CountInteriorCells(state, InteriorCells);
  if (WalkLists() != InteriorCells) {
    state.SkipWithError("the lists do not hold every interior cell once");
  }
}

// The frame step and the list walk in turns, for their ratio on a machine whose speed changes.
void Flow32StepOverWalk(benchmark::State& state) {
  flowbench::PairStepWithWalk(
      state,
      [] {
        RunFrame(Frames.source, Frames.destination, Frames.screen);
        Frames.Swap();
      },
      [] { benchmark::DoNotOptimize(WalkLists()); }, StepOverWalkCalls);
}

void Flow32Floor(benchmark::State& state) {
  for (auto _ : state) {
    TouchFrameBytes(Frames.source, Frames.destination, Frames.screen);
    benchmark::ClobberMemory();
    Frames.Swap();
  }
  flowbench::CountInteriorCells(state, InteriorCells);
}

// The frame loop's poll of port 60h, with no key script and no captures.
void Flow32Poll(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(pc::InPort(pc::KeyboardDataPort));
  }
}

// The built program, so that its frame rate is measured beside the frame it is predicted from.
void Flow32HeadlessRun(benchmark::State& state) {
  flowbench::RunHeadless(state, FLOW32_PATH, HeadlessRunFrames, HeadlessRunFrames);
}

BENCHMARK(Flow32Frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(Flow32Direct)->Unit(benchmark::kMicrosecond);
BENCHMARK(Flow32ListWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(Flow32StepOverWalk)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Flow32Floor)->Unit(benchmark::kMicrosecond);
BENCHMARK(Flow32Poll);
BENCHMARK(Flow32HeadlessRun)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  StartProgram();
  return flowbench::RunWithSummary(
      argc, argv,
      {"flow32", "Flow32Frame", "Flow32Direct", "Flow32ListWalk", "Flow32StepOverWalk",
       "Flow32Floor", "Flow32Poll", "Flow32HeadlessRun", InteriorCells});
}
