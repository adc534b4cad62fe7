/*
 * Runs a program as a child with a chosen environment, collecting its output through two pipes
 * while sending it signals and watching the deadline. One loop on the parent's thread does all
 * three, waking for output, for the next signal or for the deadline, whichever is first. It ends
 * when both pipes have closed or time is up; only then is the child reaped and its status turned
 * into an exit code. Temporary folders are kept in a list that outlives the tests and is cleared
 * at process exit.
 */
#include "run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "child_streams.h"
#include "wait_for.h"

namespace flowtest {

namespace {

// How often the loop looks for a signal's file when no output wakes it.
constexpr std::chrono::milliseconds FilePollInterval{10};

std::vector<std::string> ChildEnvironment(const SettingList& settings) {
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (!std::string_view(*variable).starts_with("FLOW_"))
      environment.emplace_back(*variable);
  }
  bool video_given = false;
  for (const auto& [name, value] : settings) {
    environment.push_back(name + "=" + value);
    video_given = video_given || name == "FLOW_VIDEO";
  }
  if (!video_given)
    environment.emplace_back("FLOW_VIDEO=headless");
  return environment;
}

// The folders this test process made, removed with everything in them when it ends. A child it
// forked (a death test) ends without removing the folders its parent still uses.
class TempDirs {
 public:
  ~TempDirs() {
    if (getpid() != owner_)
      return;
    for (const std::string& dir : dirs_) {
      // The overload with an error code keeps a failed removal from throwing out of the
      // destructor.
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    }
  }

  void Add(const std::string& dir) {
    const std::lock_guard lock(mutex_);
    dirs_.push_back(dir);
  }

 private:
  // Taken when the list is built; a forked copy keeps this value while its own getpid() differs.
  const pid_t owner_ = getpid();
  std::mutex mutex_;
  std::vector<std::string> dirs_;
};

}  // namespace

RunResult RunProgram(const std::string& executable, const SettingList& settings,
                     std::chrono::seconds timeout, std::vector<SignalOnFile> signals,
                     const std::vector<std::string>& arguments) {
  // Everything the child needs is built before the fork, since allocating between fork and exec
  // could hang on a lock another thread held. `envp` and `argv` only point into these strings,
  // which must stay unchanged until then.
  std::vector<std::string> environment = ChildEnvironment(settings);
  std::vector<char*> envp;
  for (std::string& variable : environment)
    envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::vector<char*> argv = {const_cast<char*>(executable.c_str())};
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0)
    throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child < 0)
    throw std::runtime_error("fork failed");
  if (child == 0) {
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    close(out_pipe[0]);
    close(err_pipe[0]);
    dup2(EndedInput(), STDIN_FILENO);
    execve(executable.c_str(), argv.data(), envp.data());
    // Reached only when execve failed. _exit skips the exit handlers and buffers copied from the
    // test process; 127 is the shell's code for a command not found.
    _exit(127);
  }
  // While the parent held a write end, its reads would never see the end of the output.
  close(out_pipe[1]);
  close(err_pipe[1]);

  RunResult result;
  const auto started = std::chrono::steady_clock::now();
  const auto deadline = started + timeout;
  std::size_t next_signal = 0;
  std::optional<std::chrono::steady_clock::time_point> signal_due;  // once its file is there
  pollfd fds[] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[] = {&result.out, &result.err};
  int open_pipes = 2;
  bool timed_out = false;
  while (open_pipes > 0) {
    const auto now = std::chrono::steady_clock::now();
    // Signals go strictly in list order. Those already due leave in the same pass, and each one's
    // delay starts only after the one before was sent.
    while (next_signal < signals.size()) {
      if (!signal_due && std::filesystem::exists(signals[next_signal].written))
        signal_due = now + signals[next_signal].after;
      if (!signal_due || now < *signal_due)
        break;
      kill(child, signals[next_signal++].signal_number);
      signal_due.reset();
    }
    auto wake = deadline;
    if (next_signal < signals.size())
      wake = std::min(wake, signal_due.value_or(now + FilePollInterval));
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now);
    if (now >= deadline) {
      timed_out = true;
      kill(child, SIGKILL);
      break;
    }
    // The cast above drops fractions, so 0.4 ms left would become 0 and make the loop spin; it
    // waits at least 1 ms.
    poll(fds, 2, static_cast<int>(std::max<int64_t>(left.count(), 1)));
    for (int i = 0; i < 2; ++i) {
      // POLLHUP alone means the writers are gone with nothing left to read; the read then returns
      // 0 and the pipe is closed.
      if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP)) != 0) {
        char buffer[4096];
        const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) {
          sinks[i]->append(buffer, static_cast<std::size_t>(n));
        } else {
          close(fds[i].fd);
          // poll skips negative descriptors, so the other pipe can go on alone.
          fds[i].fd = -1;
          --open_pipes;
        }
      }
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Only a timeout leaves pipes open here.
  for (pollfd& fd : fds) {
    if (fd.fd >= 0)
      close(fd.fd);
  }
  // Tested first, as the SIGKILL sent above would otherwise be reported as 128 + 9 = 137.
  if (timed_out) {
    result.exit_code = -1;
  } else if (WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.exit_code = 128 + WTERMSIG(status);
  }
  return result;
}

// All four name the same file and have no delay, so RunProgram sends them in one pass of its loop.
std::vector<SignalOnFile> TwoStopSignalsAtOnce(const std::string& written) {
  return {{written, SIGSTOP}, {written, SIGINT}, {written, SIGTERM}, {written, SIGCONT}};
}

::testing::AssertionResult WaitForFile(const std::string& path, std::chrono::seconds timeout) {
  return WaitFor(
      path + " to be written", [&] { return std::filesystem::exists(path); }, timeout);
}

std::string MakeTempDir() {
  std::string pattern =
      std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/flowtest-XXXXXX";
  // mkdtemp replaces the X's in place, so `pattern` holds the real folder name afterwards.
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed");
  // Built on the first call and destroyed at normal process exit, which is when the folders go.
  static TempDirs made;
  made.Add(pattern);
  return pattern;
}

}  // namespace flowtest
