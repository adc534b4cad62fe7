// The main of a frame benchmark: runs the benchmarks as usual, then prints from their medians the
// frame step's time per interior cell beside its comparisons, and the program's own frame rate.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace flowbench {

// The names of one program's benchmarks.
struct FrameComparison {
  const char* program;
  const char* frame_step;
  const char* direct;     // (a) every neighbour tested against the terrain, a division per cell
  const char* list_walk;  // (b) only the next-links of the 256 lists
  const char* step_over_walk;  // the frame step and the list walk timed in turns (PairStepWithWalk)
  const char* floor;           // (c) the same bytes read and written, with no work
  const char* poll;            // the program's keyboard poll of one frame, on the headless stand-in
  const char* headless_run;    // the built program, run headless at full speed (RunHeadless)
  int interior_cells;
};

// Reports the time of one iteration (one frame) per interior cell as the counter "per_cell".
void CountInteriorCells(benchmark::State& state, int interior_cells);

// One iteration times `step` and `walk` in turns, PairCount pairs of `calls` calls each, the one
// that goes first alternating, so that a busy machine slows both alike; reports the median of the
// pairs' ratios, step over walk, as the counter "ratio". Register with UseManualTime().
void PairStepWithWalk(benchmark::State& state, const std::function<void()>& step,
                      const std::function<void()>& walk, int calls);

// Each iteration runs the program at `path` headless with FLOW_SPEED=max until its key script
// presses Esc at frame `frames`, and is timed by the clock; `frame_steps` is how many frame steps
// that run makes. Reports the counters "frame_steps_per_second" and "peak_memory" (the resident
// set of the program at its largest, read in one more run). Register with UseManualTime().
void RunHeadless(benchmark::State& state, const char* path, int frames, int frame_steps);

// The seconds a headless run of the program at `path` takes at FLOW_SPEED=max until its key
// script presses Esc at frame `frames`, start-up and exit included; none when it did not end with
// exit code 0.
std::optional<double> TimeHeadlessRun(const char* path, uint64_t frames);

// The median of the values; of an even count, the mean of the middle two.
double Median(std::vector<double> values);

int RunWithSummary(int argc, char** argv, const FrameComparison& comparison);

}  // namespace flowbench
