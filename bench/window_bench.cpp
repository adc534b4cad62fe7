// What showing each program in a window costs: the CPU time of the whole process (all its
// threads, the software renderer's too) and of the X server per second and per frame the window
// showed, at 70 frames a second on the X server of DISPLAY (scripts/bench.sh starts Xvfb for it):
// in an 800x600 window with nearest-neighbour pixels, and in a 1333x1000 and a 2667x2000 one (a
// 4K screen's) in each look.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/console_output.h"

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr auto WindowTimeout = std::chrono::seconds(10);
constexpr int Repetitions = 3;

// A window that went away with its damage record is no reason to end the measurement.
int IgnoreXErrors(Display*, XErrorEvent*) {
  return 0;
}

// User and system time of all its threads so far.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The fields after the command name, which is in parentheses: utime and stime are the 12th
  // and 13th of them.
  std::vector<std::string> fields;
  std::string field;
  for (char c : line.substr(line.rfind(')') + 2)) {
    if (c == ' ') {
      fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  if (fields.size() < 13)
    throw std::runtime_error("process " + std::to_string(pid) + " ended before it was measured");
  return (std::stod(fields[11]) + std::stod(fields[12])) / sysconf(_SC_CLK_TCK);
}

// The X server of DISPLAY, a process on this machine whose arguments name the display.
pid_t XServerPid() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr)
    return -1;
  std::string name(display);
  name = name.substr(0, name.find('.', name.find(':')));
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::ifstream file(entry.path() / "cmdline");
    std::string command((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    for (std::size_t at = 0; at < command.size(); at = command.find('\0', at) + 1)
      arguments.emplace_back(command.c_str() + at);
    if (arguments.size() < 2 || !(arguments[0].ends_with("Xvfb") || arguments[0].ends_with("Xorg")))
      continue;
    for (const std::string& argument : arguments) {
      if (argument == name)
        return std::stoi(pid);
    }
  }
  return -1;
}

// A program in a window of its own, from its start to a Ctrl+C.
class ShownProgram {
 public:
  ShownProgram(const char* path, const char* scale, const char* look) {
    pid_ = fork();
    if (pid_ < 0)
      throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      dup2(open("/dev/null", O_WRONLY), STDOUT_FILENO);
      setenv("FLOW_VIDEO", "window", 1);
      setenv("FLOW_SPEED", "70", 1);
      setenv("FLOW_SCALE", scale, 1);
      setenv("FLOW_LOOK", look, 1);
      execl(path, path, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~ShownProgram() {
    kill(pid_, SIGINT);
    waitpid(pid_, nullptr, 0);
  }
  ShownProgram(const ShownProgram&) = delete;
  ShownProgram& operator=(const ShownProgram&) = delete;

  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

Window FindWindow(Display* x, const char* title) {
  const auto deadline = Clock::now() + WindowTimeout;
  while (Clock::now() < deadline) {
    Window root = 0, parent = 0, found = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) != 0) {
      for (unsigned int i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(x, children[i], &name) != 0 && name != nullptr) {
          if (std::string(name) == title && XGetWindowAttributes(x, children[i], &attributes) &&
              attributes.map_state == IsViewable)
            found = children[i];
          XFree(name);
        }
      }
      XFree(children);
    }
    if (found != 0)
      return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  throw std::runtime_error(std::string("no window titled ") + title + " appeared");
}

// Counts the times the window's contents changed (each shown frame) until `until`.
int CountShownFrames(Display* x, int damage_event_base, Damage damage, Clock::time_point until) {
  int shown = 0;
  while (Clock::now() < until) {
    while (XPending(x) > 0) {
      XEvent event;
      XNextEvent(x, &event);
      if (event.type == damage_event_base + XDamageNotify) {
        ++shown;
        XDamageSubtract(x, damage, None, None);
      }
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    pollfd connection{ConnectionNumber(x), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
  }
  return shown;
}

// Measures from `from` to `to` seconds after the window appeared.
void WindowRun(benchmark::State& state, const char* path, const char* title, double from, double to,
               const char* scale, const char* look) {
  // One connection for all the runs, opened by the first.
  static Display* const x = [] {
    XSetErrorHandler(IgnoreXErrors);
    return XOpenDisplay(nullptr);
  }();
  int damage_event_base = 0, damage_error_base = 0;
  if (x == nullptr || !XDamageQueryExtension(x, &damage_event_base, &damage_error_base)) {
    std::fprintf(stderr, "window_bench: needs an X server with the DAMAGE extension in DISPLAY\n");
    state.SkipWithError("needs an X server with the DAMAGE extension in DISPLAY");
    return;
  }
  static const pid_t server = XServerPid();
  if (server < 0) {
    std::fprintf(stderr,
                 "window_bench: the X server of DISPLAY is not a process on this machine\n");
    state.SkipWithError("the X server of DISPLAY is not a process on this machine");
    return;
  }
  double cpu = 0, server_cpu = 0, seconds = 0;
  int shown = 0;
  for (auto _ : state) {
    ShownProgram program(path, scale, look);
    const Window window = FindWindow(x, title);
    const auto appeared = Clock::now();
    const Damage damage = XDamageCreate(x, window, XDamageReportNonEmpty);
    CountShownFrames(x, damage_event_base, damage,
                     appeared + std::chrono::duration_cast<Clock::duration>(Seconds(from)));
    const double cpu_before = CpuSeconds(program.pid());
    const double server_before = CpuSeconds(server);
    const auto start = Clock::now();
    shown += CountShownFrames(x, damage_event_base, damage,
                              appeared + std::chrono::duration_cast<Clock::duration>(Seconds(to)));
    cpu += CpuSeconds(program.pid()) - cpu_before;
    server_cpu += CpuSeconds(server) - server_before;
    const double elapsed = Seconds(Clock::now() - start).count();
    seconds += elapsed;
    state.SetIterationTime(elapsed);
    XDamageDestroy(x, damage);
  }
  state.counters["core_percent"] = 100 * cpu / seconds;
  state.counters["shown_per_second"] = shown / seconds;
  state.counters["cpu_ms_per_shown_frame"] = shown > 0 ? 1000 * cpu / shown : 0;
  state.counters["server_percent"] = 100 * server_cpu / seconds;
  state.counters["both_ms_per_shown_frame"] = shown > 0 ? 1000 * (cpu + server_cpu) / shown : 0;
}

}  // namespace

// flow32's picture changes until about frame 634 and then stands still. Scale 3: 800x600.
#define WINDOW_CASE(name, ...)                    \
  BENCHMARK_CAPTURE(WindowRun, name, __VA_ARGS__) \
      ->UseManualTime()                           \
      ->Iterations(1)                             \
      ->Repetitions(Repetitions)                  \
      ->Unit(benchmark::kSecond)

WINDOW_CASE(Flow32Changing, FLOW32_PATH, "flow32", 1, 6, "3", "pixels");
WINDOW_CASE(Flow32Still, FLOW32_PATH, "flow32", 11, 16, "3", "pixels");
WINDOW_CASE(Flow16, FLOW16_PATH, "flow16", 1, 6, "3", "pixels");
// Each look at 1333x1000 (scale 5) and at 2667x2000 (scale 10), the window at the start on a
// 3840x2160 screen.
WINDOW_CASE(Flow32Changing1333Pixels, FLOW32_PATH, "flow32", 1, 6, "5", "pixels");
WINDOW_CASE(Flow32Changing1333Sharp, FLOW32_PATH, "flow32", 1, 6, "5", "sharp");
WINDOW_CASE(Flow32Changing1333Crt, FLOW32_PATH, "flow32", 1, 6, "5", "crt");
WINDOW_CASE(Flow32Changing2667Pixels, FLOW32_PATH, "flow32", 1, 6, "10", "pixels");
WINDOW_CASE(Flow32Changing2667Sharp, FLOW32_PATH, "flow32", 1, 6, "10", "sharp");
WINDOW_CASE(Flow32Changing2667Crt, FLOW32_PATH, "flow32", 1, 6, "10", "crt");
WINDOW_CASE(Flow16At1333Pixels, FLOW16_PATH, "flow16", 1, 6, "5", "pixels");
WINDOW_CASE(Flow16At1333Sharp, FLOW16_PATH, "flow16", 1, 6, "5", "sharp");
WINDOW_CASE(Flow16At1333Crt, FLOW16_PATH, "flow16", 1, 6, "5", "crt");
WINDOW_CASE(Flow16At2667Pixels, FLOW16_PATH, "flow16", 1, 6, "10", "pixels");
WINDOW_CASE(Flow16At2667Sharp, FLOW16_PATH, "flow16", 1, 6, "10", "sharp");
WINDOW_CASE(Flow16At2667Crt, FLOW16_PATH, "flow16", 1, 6, "10", "crt");

namespace {

using Run = benchmark::BenchmarkReporter::Run;

// The console's output, then each case's medians on one line, and each look beside the pixels
// look of the same program and size.
class WindowReporter final : public benchmark::ConsoleReporter {
 public:
  WindowReporter() : ConsoleReporter(flowbench::ConsoleOutput()) {}

  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
      if (run.error_occurred) {
        failed_ = true;
      } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        std::string name = run.run_name.function_name;
        medians_.emplace_back(name.substr(name.find('/') + 1), run.counters);
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    if (failed_ || medians_.empty()) {
      std::printf("window: no summary, a case failed or did not run\n");
      return;
    }
    std::printf("\nwindow, medians of %d runs of 5 seconds at 70 frames/s:\n", Repetitions);
    std::map<std::string, double> ms_per_frame;
    for (const auto& [name, counters] : medians_) {
      const double core = counters.at("core_percent"), shown = counters.at("shown_per_second");
      const double ms = counters.at("cpu_ms_per_shown_frame");
      const double server = counters.at("server_percent");
      const double both = counters.at("both_ms_per_shown_frame");
      ms_per_frame[name] = both;
      std::printf(
          "  %-26s %5.1f %% of a core (X server %5.1f %%), %5.1f shown a second, %5.2f ms per "
          "shown frame (%5.2f ms with the X server's)",
          name.c_str(), core, server, shown, ms, both);
      for (const char* look : {"Sharp", "Crt"}) {
        const std::string ending(look);
        if (name.size() > ending.size() && name.ends_with(ending)) {
          const auto pixels =
              ms_per_frame.find(name.substr(0, name.size() - ending.size()) + "Pixels");
          if (pixels != ms_per_frame.end() && pixels->second > 0)
            std::printf(" (%.2f times pixels)", both / pixels->second);
        }
      }
      std::printf("\n");
    }
  }

 private:
  std::vector<std::pair<std::string, benchmark::UserCounters>> medians_;
  bool failed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  WindowReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
