// Runs a built program as a child process with chosen settings, for end-to-end tests.
#pragma once

#include <gtest/gtest.h>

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

// A signal to send to the child once the file `written` exists (a capture it writes at a poll,
// say), so that the signal reaches the run where the test wants it however busy the machine is;
// `after` that, counted from when the file is seen or the signal before is sent, whichever is
// later.
struct SignalOnFile {
  std::string written;
  int signal_number;
  std::chrono::milliseconds after{0};
};

// SIGSTOP, SIGINT, SIGTERM and SIGCONT, once `written` exists. Stopped, the process holds both
// stop signals, so the second is certainly handled before the first could end the run; the one
// handled second gives the exit code.
std::vector<SignalOnFile> TwoStopSignalsAtOnce(const std::string& written);

// The caller's FLOW_ variables are removed; FLOW_VIDEO is headless unless `settings` names it.
// A child still running after `timeout` is killed and reported with exit code -1.
RunResult RunProgram(const std::string& executable, const SettingList& settings,
                     std::chrono::seconds timeout = std::chrono::seconds(60),
                     std::vector<SignalOnFile> signals = {},
                     const std::vector<std::string>& arguments = {});

// Waits until `path` exists (what a program writes at a moment of its run); fails after `timeout`,
// naming the file.
::testing::AssertionResult WaitForFile(const std::string& path,
                                       std::chrono::seconds timeout = std::chrono::seconds(30));

std::string MakeTempDir();  // a fresh empty folder, removed when the test process ends

}  // namespace flowtest
