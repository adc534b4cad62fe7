// Start-up: a one-frame headless run of each program beside the peer, a C++ program that links
// only the C++ library and libpng; the time from spawning to the exit and the peak resident
// memory, medians over the repetitions, in random order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/frame_summary.h"

namespace {

void Flow32OneFrame(benchmark::State& state) {
  flowbench::RunHeadless(state, FLOW32_PATH, 1, 1);
}
void Flow16OneFrame(benchmark::State& state) {
  flowbench::RunHeadless(state, FLOW16_PATH, 1, 1);
}
void Peer(benchmark::State& state) {
  flowbench::RunHeadless(state, START_UP_PEER_PATH, 1, 1);
}

BENCHMARK(Flow32OneFrame)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(Flow16OneFrame)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(Peer)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

using Run = benchmark::BenchmarkReporter::Run;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The console's output, then each program beside the peer.
class StartUpReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
      // Repetitions arrive one by one, or as aggregates only (--benchmark_display_aggregates_only).
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median))
        continue;
      const std::string name = run.run_name.function_name;
      std::vector<double>& ms = milliseconds_[name];
      std::vector<double>& mb = megabytes_[name];
      if (median) {
        ms.clear();
        mb.clear();
      }
      ms.push_back(run.real_accumulated_time * 1e3 / static_cast<double>(run.iterations));
      mb.push_back(run.counters.at("peak_memory").value / (1 << 20));
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    if (milliseconds_.size() != 3) {
      std::printf("start-up: no summary, a benchmark failed or did not run\n");
      return;
    }
    const double peer_ms = Median(milliseconds_["Peer"]), peer_mb = Median(megabytes_["Peer"]);
    std::printf("\nstart-up, medians: the peer (C++ library and libpng) %.2f ms, peak %.1f MB\n",
                peer_ms, peer_mb);
    for (const char* program : {"Flow32OneFrame", "Flow16OneFrame"}) {
      const double ms = Median(milliseconds_[program]), mb = Median(megabytes_[program]);
      std::printf("  %-15s %.2f ms (%.2f times the peer), peak %.1f MB (%.2f times)\n", program, ms,
                  ms / peer_ms, mb, mb / peer_mb);
    }
  }

 private:
  std::map<std::string, std::vector<double>> milliseconds_, megabytes_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  StartUpReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
