// A program started from a shell in a tmux pane, as a person would start it: the shell's screen
// before it, and its exit code and the terminal's modes after.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "tmux_pane.h"

namespace flowtest {

inline constexpr const char* ShellScreenMarker = "shell-screen-marker";

class ShellRun {
 public:
  // `settings` are words for env(1) before the program: NAME=value, -u NAME.
  ShellRun(const std::string& program, const std::string& settings, int columns = 120,
           int rows = 40);
  // Ends the tmux server, and with it the terminal, then the program if it outlives them.
  ~ShellRun();
  ShellRun(const ShellRun&) = delete;
  ShellRun& operator=(const ShellRun&) = delete;

  const TmuxPane& pane() const { return *pane_; }
  const std::string& folder() const { return folder_; }

  pid_t ProgramPid() const;  // once it has started
  // Waits for the program's end; fails when it does not come.
  ::testing::AssertionResult Finished() const;
  int ExitCode() const;  // once finished
  // The terminal's modes (stty -g) before the program and after it.
  std::string ModesBefore() const;
  std::string ModesAfter() const;

 private:
  std::string folder_;
  std::unique_ptr<TmuxPane> pane_;
};

// The pane shows the shell's screen again, with lines starting as `line_starts` (the marker
// first) and nothing of the picture; the cursor is shown, the alternate screen left, line wrap
// back on, and the terminal's modes as they were.
::testing::AssertionResult ShellScreenIsBack(const ShellRun& run,
                                             const std::vector<std::string>& line_starts);

}  // namespace flowtest
