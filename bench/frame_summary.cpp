/*
 * Runs a program's frame benchmarks, reduces their results to medians and prints the summary, and
 * holds the helpers with which those benchmarks time and count. RunWithSummary hands a
 * SummaryReporter to the library, which feeds it results through ReportRuns and calls Finalize
 * after the last one. Helpers and reporter meet only in counter names: PairStepWithWalk sets
 * "ratio", RunHeadless sets "frame_steps_per_second" and "peak_memory", and the reporter looks up
 * the same strings, so a name has to change on both sides.
 */
#include "bench/frame_summary.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/console_output.h"
#include "bench/peak_memory.h"

namespace flowbench {

namespace {

using Run = benchmark::BenchmarkReporter::Run;

// CPU time, except for a benchmark that times itself (a program run, by the clock).
double IterationNanoseconds(const Run& run) {
  const double seconds = run.run_name.time_type == "manual_time" ? run.real_accumulated_time
                                                                 : run.cpu_accumulated_time;
  // The accumulated times are seconds summed over the iterations: 0.1 s over 1000 iterations gives
  // 100,000 ns.
  return seconds / static_cast<double>(run.iterations) * 1e9;
}

double PeakMemoryMegabytes(const Run& run) {
  const auto peak = run.counters.find("peak_memory");
  // The counter holds bytes, so 8,388,608 becomes 8.
  return peak == run.counters.end() ? 0 : peak->second.value / (1 << 20);
}

// The console's output, and then the summary. Repetitions arrive one by one (or as aggregates
// only, with --benchmark_display_aggregates_only), so both kinds of report are kept.
class SummaryReporter final : public benchmark::ConsoleReporter {
 public:
  explicit SummaryReporter(const FrameComparison& comparison)
      : ConsoleReporter(ConsoleOutput()), comparison_(comparison) {}

  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
      // The bare function name, without suffixes such as "/iterations:1/manual_time", so that
      // repetitions share one key and it equals the name in FrameComparison.
      const std::string name = run.run_name.function_name;
      // Tested before the run type, since a failed run can also be of the iteration type and would
      // be kept as a measurement.
      if (run.error_occurred) {
        failed_.push_back(name);
      } else if (run.run_type == Run::RT_Iteration) {
        repetitions_[name].push_back(run);
      } else if (run.aggregate_name == "median") {
        medians_[name] = run;
      }
    }
  }

  bool AnyFailed() const { return !failed_.empty(); }

  void Finalize() override {
    ConsoleReporter::Finalize();
    const double frame = NanosecondsPerCell(comparison_.frame_step);
    const double direct = NanosecondsPerCell(comparison_.direct);
    const double walk = NanosecondsPerCell(comparison_.list_walk);
    const double step_over_walk = MedianOf(
        comparison_.step_over_walk, [](const Run& r) { return r.counters.at("ratio").value; });
    const double floor = NanosecondsPerCell(comparison_.floor);
    const double poll = MedianOf(comparison_.poll, IterationNanoseconds);
    // Only shows that the headless run took place; the rate printed below comes from its counter.
    const double run = MedianOf(comparison_.headless_run, IterationNanoseconds);
    // MedianOf gives 0 for a benchmark that did not run, so a filter that leaves one out ends here
    // too, before any of these values is divided by.
    if (AnyFailed() || frame <= 0 || direct <= 0 || walk <= 0 || step_over_walk <= 0 ||
        floor <= 0 || poll <= 0 || run <= 0) {
      std::printf("%s: no summary, a benchmark failed or did not run\n", comparison_.program);
      return;
    }
    // Back from one cell to the whole step: 2 ns per cell over 50,000 cells is 100,000 ns, which
    // predicts 10,000 steps per second.
    const double frame_ns = frame * comparison_.interior_cells;
    const double predicted = 1e9 / frame_ns;
    const double run_rate = MedianOf(comparison_.headless_run, [](const Run& r) {
      return r.counters.at("frame_steps_per_second").value;
    });
    std::printf("\n%s, one frame step, medians:\n", comparison_.program);
    std::printf("  %-26s %8.3f ns per interior cell\n", "frame step", frame);
    std::printf("  %-26s %8.3f ns   frame step is %.2fx faster\n", "(a) direct formulation", direct,
                direct / frame);
    // The factor is the paired ratio, not frame / walk, so it can differ from the quotient of the
    // two times printed.
    std::printf("  %-26s %8.3f ns   frame step takes %.2fx as long (the two timed in turns)\n",
                "(b) list-walk bound", walk, step_over_walk);
    std::printf("  %-26s %8.3f ns   frame step takes %.2fx as long\n", "(c) floor", floor,
                frame / floor);
    std::printf("  keyboard poll, headless: %.0f ns, %.3f %% of a frame step\n", poll,
                100 * poll / frame_ns);
    std::printf("  predicted: %.0f frame steps per second (%d interior cells)\n", predicted,
                comparison_.interior_cells);
    std::printf(
        "  headless run: %.0f frame steps per second, %.0f %% of predicted; peak memory "
        "%.1f MB\n",
        run_rate, 100 * run_rate / predicted,
        MedianOf(comparison_.headless_run, PeakMemoryMegabytes));
  }

 private:
  // The median over the repetitions, or the median aggregate; 0 when the benchmark did not run.
  double MedianOf(const std::string& name, const std::function<double(const Run&)>& value) const {
    // With repetitions shown, both the single runs and their median arrive; the library's median
    // then takes precedence. It carries medians of the counters too, so `value` works on it as on
    // a single run.
    if (const auto median = medians_.find(name); median != medians_.end()) {
      return value(median->second);
    }
    const auto runs = repetitions_.find(name);
    if (runs == repetitions_.end()) {
      return 0;
    }
    std::vector<double> values;
    for (const Run& run : runs->second) {
      values.push_back(value(run));
    }
    return Median(values);
  }

  double NanosecondsPerCell(const std::string& name) const {
    return MedianOf(name, IterationNanoseconds) / comparison_.interior_cells;
  }

  // A copy, but its names are still pointers, and the strings have to outlive the reporter.
  FrameComparison comparison_;
  std::map<std::string, std::vector<Run>> repetitions_;
  std::map<std::string, Run> medians_;
  std::vector<std::string> failed_;
};

}  // namespace

// Needs at least one value. Taken by value because it sorts: {4, 1, 3, 2} has its middle two at 2
// and 3 and gives 2.5.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void PairStepWithWalk(benchmark::State& state, const std::function<void()>& step,
                      const std::function<void()>& walk, int calls) {
  // Even, so that each of the two goes first equally often, 25 times.
  constexpr int PairCount = 50;
  const auto timed = [calls](const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    for (int call = 0; call < calls; ++call)
      work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  std::vector<double> ratios;
  for (auto _ : state) {
    double seconds = 0;
    for (int pair = 0; pair < PairCount; ++pair) {
      double step_seconds = 0, walk_seconds = 0;
      if (pair % 2 == 0) {
        step_seconds = timed(step);
        walk_seconds = timed(walk);
      } else {
        walk_seconds = timed(walk);
        step_seconds = timed(step);
      }
      // Both turns make the same number of calls, so the count cancels out: 3 ms over 2 ms is 1.5
      // for one step over one walk.
      ratios.push_back(step_seconds / walk_seconds);
      seconds += step_seconds + walk_seconds;
    }
    state.SetIterationTime(seconds);
  }
  state.counters["ratio"] = Median(ratios);
}

void CountInteriorCells(benchmark::State& state, int interior_cells) {
  // The rate is cells times iterations over seconds, and kInvert turns it into seconds per cell:
  // 50,000 cells in 100,000 ns come out as 2 ns.
  state.counters["per_cell"] = benchmark::Counter(
      interior_cells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

namespace {

// The headless run's settings, and only those: any other FLOW_ name in this environment would end
// it.
struct HeadlessRun {
  // `environment` and `arguments` point into this object and at `path`, so it must outlive the
  // child's start and not be copied.
  explicit HeadlessRun(const char* path, uint64_t frames)
      : keys("FLOW_KEYS=" + std::to_string(frames) + ":Esc"),
        arguments{const_cast<char*>(path), nullptr} {}
  // Declared before `environment`, whose initializer takes keys.data(): members are initialized in
  // the order of declaration.
  std::string keys;
  char* environment[4] = {const_cast<char*>("FLOW_VIDEO=headless"),
                          const_cast<char*>("FLOW_SPEED=max"), keys.data(), nullptr};
  char* arguments[2];
};

}  // namespace

std::optional<double> TimeHeadlessRun(const char* path, uint64_t frames) {
  HeadlessRun run(path, frames);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, path, nullptr, nullptr, run.arguments, run.environment) != 0)
    return std::nullopt;
  int status = 0;
  waitpid(child, &status, 0);
  // A program ended by a signal has no exit code and counts as failed as well.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void RunHeadless(benchmark::State& state, const char* path, int frames, int frame_steps) {
  HeadlessRun run(path, frames);
  char** const arguments = run.arguments;
  char** const environment = run.environment;
  for (auto _ : state) {
    const std::optional<double> seconds = TimeHeadlessRun(path, frames);
    if (!seconds) {
      state.SkipWithError("the program could not be run, or did not end with exit code 0");
      // The library allows a timed loop to be left early only after an error is set.
      return;
    }
    state.SetIterationTime(*seconds);
  }
  // Read in a run of its own, untimed, since reading it stops the program twice.
  const std::optional<uint64_t> peak_bytes = PeakResidentBytes(path, arguments, environment);
  if (!peak_bytes) {
    state.SkipWithError("the program's peak memory could not be read");
    return;
  }
  state.counters["frame_steps_per_second"] =
      benchmark::Counter(frame_steps, benchmark::Counter::kIsIterationInvariantRate);
  // kIs1024 changes only how the console prints the value, which stays in bytes.
  state.counters["peak_memory"] = benchmark::Counter(
      static_cast<double>(*peak_bytes), benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}

int RunWithSummary(int argc, char** argv, const FrameComparison& comparison) {
  benchmark::Initialize(&argc, argv);
  // Initialize has taken the library's own flags out of argv, so whatever is left is unknown.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  SummaryReporter reporter(comparison);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.AnyFailed() ? 1 : 0;
}

}  // namespace flowbench
