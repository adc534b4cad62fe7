// Start-up: a one-frame headless run of each program beside its peer, the same program's code on
// the PC's devices with a board that does nothing else (bench/one_frame_board.h) and links only
// the C++ library; the time from spawning to the exit and the peak resident memory, medians over
// the repetitions, in random order.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/console_output.h"
#include "bench/frame_summary.h"

namespace {

// flow16's one frame comes after its 50 warm-up frame steps.
void Flow32OneFrame(benchmark::State& state) {
  flowbench::RunHeadless(state, FLOW32_PATH, 1, 1);
}
void Flow32Peer(benchmark::State& state) {
  flowbench::RunHeadless(state, FLOW32_PEER_PATH, 1, 1);
}
void Flow16OneFrame(benchmark::State& state) {
  flowbench::RunHeadless(state, FLOW16_PATH, 1, 51);
}
void Flow16Peer(benchmark::State& state) {
  flowbench::RunHeadless(state, FLOW16_PEER_PATH, 1, 51);
}

BENCHMARK(Flow32OneFrame)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(Flow32Peer)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(Flow16OneFrame)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(Flow16Peer)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

using Run = benchmark::BenchmarkReporter::Run;

// The console's output, then each program beside its peer.
class StartUpReporter final : public benchmark::ConsoleReporter {
 public:
  StartUpReporter() : ConsoleReporter(flowbench::ConsoleOutput()) {}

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
    if (milliseconds_.size() != 4) {
      std::printf("start-up: no summary, a benchmark failed or did not run\n");
      return;
    }
    std::printf("\nstart-up of a one-frame headless run, medians, beside the program's peer:\n");
    for (const std::string program : {"Flow32", "Flow16"}) {
      const double ms = flowbench::Median(milliseconds_[program + "OneFrame"]);
      const double mb = flowbench::Median(megabytes_[program + "OneFrame"]);
      const double peer_ms = flowbench::Median(milliseconds_[program + "Peer"]);
      const double peer_mb = flowbench::Median(megabytes_[program + "Peer"]);
      std::printf(
          "  %s %.2f ms, its peer %.2f ms (%.2f times); peak %.1f MB, its peer %.1f MB "
          "(%.2f times)\n",
          program.c_str(), ms, peer_ms, ms / peer_ms, mb, peer_mb, mb / peer_mb);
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
