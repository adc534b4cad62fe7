// Runs a built program as a child process with chosen settings, for end-to-end tests.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace flowtest {

struct RunResult {
  int exit_code = -1;  // 128 + signal when the child was killed
  std::string out;
  std::string err;
};

using SettingList = std::vector<std::pair<std::string, std::string>>;

// A signal to send to the child this long after it started.
struct TimedSignal {
  std::chrono::milliseconds after;
  int signal_number;
};

// SIGSTOP, SIGINT, SIGTERM and SIGCONT, each `gap` after the one before. Stopped, the process
// holds both stop signals, so the second is certainly handled before the first could end the run;
// the one handled second gives the exit code.
std::vector<TimedSignal> TwoStopSignalsAtOnce(std::chrono::milliseconds gap);

// The caller's FLOW_ variables are removed; FLOW_VIDEO is headless unless `settings` names it.
// A child still running after `timeout` is killed and reported with exit code -1.
RunResult RunProgram(const std::string& executable, const SettingList& settings,
                     std::chrono::seconds timeout = std::chrono::seconds(60),
                     std::vector<TimedSignal> signals = {},
                     const std::vector<std::string>& arguments = {});

std::string MakeTempDir();  // a fresh empty folder, removed when the test process ends

}  // namespace flowtest
