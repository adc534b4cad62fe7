// The main of a frame benchmark: runs the benchmarks as usual, then prints from their medians the
// frame step's time per interior cell beside its three comparisons.
#pragma once

#include <benchmark/benchmark.h>

namespace flowbench {

// The names of one program's four benchmarks.
struct FrameComparison {
  const char* program;
  const char* frame_step;
  const char* direct;     // (a) every neighbour tested against the terrain, a division per cell
  const char* list_walk;  // (b) only the next-links of the 256 lists
  const char* floor;      // (c) the same bytes read and written, with no work
  const char* poll;       // the program's keyboard poll of one frame, on the headless stand-in
  int interior_cells;
};

// Reports the time of one iteration (one frame) per interior cell as the counter "per_cell".
void CountInteriorCells(benchmark::State& state, int interior_cells);

int RunWithSummary(int argc, char** argv, const FrameComparison& comparison);

}  // namespace flowbench
