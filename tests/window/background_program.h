// A built program running in a window on a virtual display while a test acts on it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>

#include "run_program.h"

namespace flowtest {

class BackgroundProgram {
 public:
  // FLOW_VIDEO is window unless `settings` names it; the caller's FLOW_ variables and displays
  // are not passed on.
  BackgroundProgram(const std::string& executable, const std::string& display,
                    const SettingList& settings);
  ~BackgroundProgram();  // a program still running is killed
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  bool Running();
  // The exit code (128 + signal when killed); -1, and a failure that says so, when it still runs
  // after `timeout`.
  int WaitForExit(std::chrono::milliseconds timeout);
  void Signal(int signal_number) const;
  // The most memory it has held at once so far, in bytes (its peak resident set).
  std::size_t PeakMemory() const;
  std::string Out() const;
  std::string Err() const;

 private:
  pid_t pid_ = -1;
  std::string output_folder_ = MakeTempDir();
  int exit_code_ = -1;
};

}  // namespace flowtest
