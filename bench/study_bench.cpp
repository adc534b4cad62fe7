// Study mode's answer to a key: the time from the key to the picture of the frame it asks for,
// for a step back and for seeks to frames spread over a range, each paired in turns with a plain
// headless run of the built program to the same frame; how long study mode's run ahead takes;
// and the memory its snapshots hold. The whole study session runs inside the back end's calls:
// the first seek is pressed the first time the host is heard, so that it finds only the
// snapshots of the frames run so far; the later ones at waits, a frame held, once study mode has
// run ahead; the Show of the frame asked for ends the timing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/frame_summary.h"
#include "flow16/flow16.h"
#include "flow32/flow32.h"
#include "platform/machine/machine.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Seek {
  std::vector<const char*> keys;  // pressed and released in turn
  uint64_t frame;                 // the frame they ask for
  bool paired;                    // beside a headless run to the same frame
};

struct Timing {
  double study_seconds;
  std::optional<double> headless_seconds;
};

struct Finished {};

// Keys for a seek to `frame`: G, its digits, Enter.
std::vector<const char*> GoTo(uint64_t frame) {
  static const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  std::vector<const char*> keys = {"G"};
  for (const char digit : std::to_string(frame))
    keys.push_back(digits[digit - '0']);
  keys.push_back("Enter");
  return keys;
}

class SeekingHost final : public host::backend::Backend {
 public:
  SeekingHost(const char* path, std::vector<Seek> seeks, std::vector<Timing>& timings)
      : path_(path), seeks_(std::move(seeks)), timings_(timings) {}

  void Pump() override {
    if (next_ == 0)
      PressNext();
  }
  bool ShowIfDue(const host::backend::ScreenState& state) override {
    if (pressed_at_ && state.study != nullptr && state.frame == seeks_[next_ - 1].frame) {
      shown_at_ = Clock::now();
      timings_.push_back(
          {std::chrono::duration<double>(shown_at_ - *pressed_at_).count(), headless_});
      pressed_at_.reset();
    }
    return true;
  }
  void WaitUntil(const host::backend::ScreenState& state,
                 std::optional<base::Clock::time_point> deadline) override {
    if (pressed_at_ || state.study == nullptr)
      return;
    // After the first seek, the next waits until study mode has run ahead as far as it goes.
    if (next_ == 1) {
      if (!RanAhead()) {
        if (deadline)
          std::this_thread::sleep_until(*deadline);  // as a person who waits
        return;
      }
      run_ahead_seconds = std::chrono::duration<double>(Clock::now() - shown_at_).count();
    }
    if (next_ == seeks_.size())
      throw Finished{};
    PressNext();
  }
  void Close() override {}

  double run_ahead_seconds = 0;

 private:
  static bool RanAhead() {
    const host::machine::Snapshots& kept = host::machine::TheMachine().snapshots();
    const host::machine::Snapshot* furthest = kept.AtOrBefore(host::machine::StudyHorizon);
    return kept.Repeated(host::machine::StudyHorizon) != host::machine::StudyHorizon ||
           furthest->frame + kept.coarse_spacing() > host::machine::StudyHorizon;
  }

  void PressNext() {
    const Seek& seek = seeks_[next_++];
    headless_ = seek.paired ? flowbench::TimeHeadlessRun(path_, seek.frame) : std::nullopt;
    host::backend::HostEvents& events = host::machine::TheMachine().Events();
    for (std::size_t i = 0; i < seek.keys.size(); ++i) {
      if (i + 1 == seek.keys.size())
        pressed_at_ = Clock::now();  // the key that moves, the last
      events.HostKey(*base::FindKey(seek.keys[i]), base::KeyAction::Press);
      events.HostKey(*base::FindKey(seek.keys[i]), base::KeyAction::Release);
    }
  }

  const char* path_;
  std::vector<Seek> seeks_;
  std::vector<Timing>& timings_;
  std::size_t next_ = 0;
  std::optional<Clock::time_point> pressed_at_;
  Clock::time_point shown_at_;
  std::optional<double> headless_;
};

// A person at a display, at the host's own pace.
constexpr host::machine::BackendTraits SeekingHostIs{.automatic = false,
                                                     .live_keys = true,
                                                     .into_other_window = false,
                                                     .shows = host::settings::Shown::Picture,
                                                     .default_speed = std::nullopt};

struct Session {
  std::vector<Timing> timings;  // in the seeks' order
  double run_ahead_seconds = 0;
};

Session Study(const pc::Program& program, const char* path, std::vector<Seek> seeks) {
  Session session;
  host::machine::Plan plan;
  plan.settings.study_frame = 1;
  auto host = std::make_unique<SeekingHost>(path, std::move(seeks), session.timings);
  const SeekingHost& seeking = *host;
  host::machine::TheMachine().Start(program, plan, {std::move(host), &SeekingHostIs});
  try {
    pc::EnterProgram(program);
  } catch (const Finished&) {
  }
  session.run_ahead_seconds = seeking.run_ahead_seconds;
  return session;
}

double Milliseconds(double seconds) {
  return 1000 * seconds;
}

// Counters of a group of seeks: the median time to the picture and its median ratio to the
// paired headless run's.
void Report(benchmark::State& state, const std::string& name, const std::vector<Timing>& timings,
            std::size_t from, std::size_t count) {
  std::vector<double> times, ratios;
  for (std::size_t i = from; i < from + count; ++i) {
    times.push_back(timings[i].study_seconds);
    if (timings[i].headless_seconds)
      ratios.push_back(timings[i].study_seconds / *timings[i].headless_seconds);
  }
  state.counters[name + "_ms"] = Milliseconds(flowbench::Median(times));
  if (!ratios.empty())
    state.counters[name + "_over_headless"] = flowbench::Median(ratios);
}

// Paired seeks: `count` random frames up to `near`, each with a step back after it; then one
// seek to `far`, the run's first visit there, and `count` random frames up to `far` after it.
void StudyBench(benchmark::State& state, const pc::Program& program, const char* path,
                uint64_t near, uint64_t far, int count) {
  std::mt19937_64 random(1);
  std::vector<Seek> seeks = {{GoTo(near), near, true}};
  uint64_t frame = near;
  for (int i = 0; i < count; ++i) {
    frame = 2 + random() % (near - 1);
    seeks.push_back({GoTo(frame), frame, true});
    seeks.push_back({{"Left"}, frame - 1, true});
  }
  seeks.push_back({GoTo(far), far, false});
  for (int i = 0; i < count; ++i) {
    frame = 1 + random() % far;
    seeks.push_back({GoTo(frame), frame, false});
  }
  for (auto _ : state) {
    const Session session = Study(program, path, seeks);
    const std::vector<Timing>& timings = session.timings;
    if (timings.size() != seeks.size()) {
      state.SkipWithError("a seek did not come to its frame");
      return;
    }
    state.SetIterationTime(0);
    Report(state, "first_to_near", timings, 0, 1);
    std::vector<Timing> to_near, back;
    for (int i = 0; i < count; ++i) {
      to_near.push_back(timings[1 + 2 * i]);
      back.push_back(timings[2 + 2 * i]);
    }
    Report(state, "near", to_near, 0, to_near.size());
    Report(state, "step_back", back, 0, back.size());
    Report(state, "first_to_far", timings, 1 + 2 * count, 1);
    Report(state, "far", timings, 2 + 2 * count, count);
    std::vector<double> far_times;
    for (std::size_t i = 2 + 2 * count; i < timings.size(); ++i)
      far_times.push_back(timings[i].study_seconds);
    state.counters["far_max_ms"] =
        Milliseconds(*std::max_element(far_times.begin(), far_times.end()));
    state.counters["run_ahead_ms"] = Milliseconds(session.run_ahead_seconds);
    state.counters["snapshot_memory"] =
        benchmark::Counter(static_cast<double>(host::machine::TheMachine().snapshots().bytes()),
                           benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
  }
}

void Flow32Study(benchmark::State& state) {
  StudyBench(state, flow32::Flow32Program, FLOW32_PATH, 700, 70000, 15);
}

void Flow16Study(benchmark::State& state) {
  StudyBench(state, flow16::Flow16Program, FLOW16_PATH, 5000, 70000, 15);
}

BENCHMARK(Flow32Study)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Flow16Study)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
