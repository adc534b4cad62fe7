#include "bench/frame_summary.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace flowbench {

namespace {

double IterationNanoseconds(const benchmark::BenchmarkReporter::Run& run) {
  return run.cpu_accumulated_time / static_cast<double>(run.iterations) * 1e9;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The console's output, and then the summary. Repetitions arrive one by one (or as aggregates
// only, with --benchmark_display_aggregates_only), so both kinds of report are collected.
class SummaryReporter final : public benchmark::ConsoleReporter {
 public:
  explicit SummaryReporter(const FrameComparison& comparison)
      : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular),
        comparison_(comparison) {}

  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
      const std::string name = run.run_name.function_name;
      if (run.error_occurred) {
        failed_.push_back(name);
      } else if (run.run_type == Run::RT_Iteration) {
        repetitions_[name].push_back(IterationNanoseconds(run));
      } else if (run.aggregate_name == "median") {
        medians_[name] = IterationNanoseconds(run);
      }
    }
  }

  bool AnyFailed() const { return !failed_.empty(); }

  void Finalize() override {
    ConsoleReporter::Finalize();
    const double frame = NanosecondsPerCell(comparison_.frame_step);
    const double direct = NanosecondsPerCell(comparison_.direct);
    const double walk = NanosecondsPerCell(comparison_.list_walk);
    const double floor = NanosecondsPerCell(comparison_.floor);
    const double poll = MedianNanoseconds(comparison_.poll);
    if (AnyFailed() || frame <= 0 || direct <= 0 || walk <= 0 || floor <= 0 || poll <= 0) {
      std::printf("%s: no summary, a benchmark failed or did not run\n", comparison_.program);
      return;
    }
    std::printf("\n%s, one frame step, medians of CPU time:\n", comparison_.program);
    std::printf("  %-26s %8.3f ns per interior cell\n", "frame step", frame);
    std::printf("  %-26s %8.3f ns   frame step is %.2fx faster\n", "(a) direct formulation", direct,
                direct / frame);
    std::printf("  %-26s %8.3f ns   frame step takes %.2fx as long\n", "(b) list-walk bound", walk,
                frame / walk);
    std::printf("  %-26s %8.3f ns   frame step takes %.2fx as long\n", "(c) floor", floor,
                frame / floor);
    const double frame_ns = frame * comparison_.interior_cells;
    std::printf("  keyboard poll, headless: %.0f ns, %.3f %% of a frame step\n", poll,
                100 * poll / frame_ns);
    std::printf("  predicted: %.0f frames per second (%d interior cells)\n", 1e9 / frame_ns,
                comparison_.interior_cells);
  }

 private:
  // The median; 0 when the benchmark did not run.
  double MedianNanoseconds(const std::string& name) const {
    if (const auto median = medians_.find(name); median != medians_.end()) {
      return median->second;
    }
    if (const auto runs = repetitions_.find(name); runs != repetitions_.end()) {
      return Median(runs->second);
    }
    return 0;
  }

  double NanosecondsPerCell(const std::string& name) const {
    return MedianNanoseconds(name) / comparison_.interior_cells;
  }

  FrameComparison comparison_;
  std::map<std::string, std::vector<double>> repetitions_;
  std::map<std::string, double> medians_;
  std::vector<std::string> failed_;
};

}  // namespace

void CountInteriorCells(benchmark::State& state, int interior_cells) {
  state.counters["per_cell"] = benchmark::Counter(
      interior_cells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

int RunWithSummary(int argc, char** argv, const FrameComparison& comparison) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  SummaryReporter reporter(comparison);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.AnyFailed() ? 1 : 0;
}

}  // namespace flowbench
