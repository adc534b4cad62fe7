#include "bench/peak_memory.h"

#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

namespace flowbench {

namespace {

// VmHWM, in kB in /proc/PID/status: the peak of the memory the process has had since its exec.
std::optional<uint64_t> HighWaterBytes(pid_t process) {
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0)
      return std::stoull(line.substr(6)) * 1024;
  }
  return std::nullopt;
}

}  // namespace

std::optional<uint64_t> PeakResidentBytes(const char* path, char* const arguments[],
                                          char* const environment[]) {
  std::vector<char*> variables;
  for (char* const* variable = environment; *variable != nullptr; ++variable) {
    variables.push_back(*variable);
  }
#ifdef __SANITIZE_ADDRESS__
  // The leak check at the exit of a sanitized build traces the program's threads, which cannot
  // be while this traces the program.
  variables.push_back(const_cast<char*>("ASAN_OPTIONS=detect_leaks=0"));
#endif
  variables.push_back(nullptr);
  const pid_t child = fork();
  if (child < 0)
    return std::nullopt;
  if (child == 0) {
    // Traced, the child stops after its exec and, with the option set then, once more as it
    // exits, while its memory is still there to be read.
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execve(path, arguments, variables.data());
    _exit(127);
  }
  std::optional<uint64_t> peak;
  bool options_set = false;
  int status = 0;
  while (waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
    int signal = 0;
    if (!options_set) {
      options_set = ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACEEXIT) == 0;
    } else if (status >> 8 == (SIGTRAP | PTRACE_EVENT_EXIT << 8)) {
      peak = HighWaterBytes(child);
    } else {
      signal = WSTOPSIG(status);  // the program's own, passed on
    }
    ptrace(PTRACE_CONT, child, nullptr, signal);
  }
  if (!options_set || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  return peak;
}

}  // namespace flowbench
