/*
 * Starts a program with fork and execve in an environment built for it, and follows it until it
 * ends. Its output goes to two files, which can be read while it runs and afterwards. `pid_` is
 * the shared state: positive while the child has not been reaped, -1 once Running has collected
 * its exit code. WaitForExit works by polling Running.
 */
#include "background_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "child_streams.h"
#include "wait_for.h"

namespace flowtest {

namespace {

// Entries read NAME=value. "FLOW_" has no equals sign and so drops a whole family, while the
// others drop just the one name.
bool PassedOn(std::string_view variable) {
  for (std::string_view dropped : {"FLOW_", "DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}) {
    if (variable.starts_with(dropped))
      return false;
  }
  return true;
}

std::vector<std::string> ChildEnvironment(const std::string& display, const SettingList& settings) {
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (PassedOn(*variable))
      environment.emplace_back(*variable);
  }
  environment.push_back("DISPLAY=" + display);
  bool video_given = false;
  for (const auto& [name, value] : settings) {
    environment.push_back(name + "=" + value);
    video_given = video_given || name == "FLOW_VIDEO";
  }
  if (!video_given)
    environment.emplace_back("FLOW_VIDEO=window");
  return environment;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

BackgroundProgram::BackgroundProgram(const std::string& executable, const std::string& display,
                                     const SettingList& settings) {
  std::vector<std::string> environment = ChildEnvironment(display, settings);
  // These pointers lead into the strings of `environment`, which must not change before execve.
  std::vector<char*> envp;
  for (std::string& variable : environment)
    envp.push_back(variable.data());
  envp.push_back(nullptr);
  const std::string out = output_folder_ + "/out";
  const std::string err = output_folder_ + "/err";
  pid_ = fork();
  if (pid_ < 0)
    throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    dup2(flowtest::EndedInput(), STDIN_FILENO);
    dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
    dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
    char* argv[] = {const_cast<char*>(executable.c_str()), nullptr};
    execve(executable.c_str(), argv, envp.data());
    // Reached only when execve fails. _exit keeps the child from running the test process's exit
    // handlers or flushing its copied buffers.
    _exit(127);
  }
}

BackgroundProgram::~BackgroundProgram() {
  if (Running()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool BackgroundProgram::Running() {
  if (pid_ < 0)
    return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_)
    return true;
  // The wait has reaped the child, so its code is kept here and the pid given up, as the system
  // may reuse it. Death by SIGKILL, signal 9, gives 137.
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  pid_ = -1;
  return false;
}

int BackgroundProgram::WaitForExit(std::chrono::milliseconds timeout) {
  const ::testing::AssertionResult ended = WaitFor(
      "the program to end", [this] { return !Running(); }, timeout);
  EXPECT_TRUE(ended);
  return ended ? exit_code_ : -1;
}

void BackgroundProgram::Signal(int signal_number) const {
  // Without this check, a pid of -1 would make kill signal every process the user may reach.
  if (pid_ > 0)
    kill(pid_, signal_number);
}

std::size_t BackgroundProgram::PeakMemory() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  for (std::string line; std::getline(status, line);) {
    // stoull skips the blanks and stops before the unit: 2048 kB gives 2097152.
    if (line.starts_with("VmHWM:"))
      return std::stoull(line.substr(6)) * 1024;  // in kB
  }
  return 0;
}

std::string BackgroundProgram::Out() const {
  return ReadWhole(output_folder_ + "/out");
}

std::string BackgroundProgram::Err() const {
  return ReadWhole(output_folder_ + "/err");
}

}  // namespace flowtest
