#include "end_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "wait_for.h"

namespace flowtest {

::testing::AssertionResult EndProcess(pid_t pid, std::chrono::milliseconds limit) {
  // A process's descriptor becomes readable when it ends, whoever's child it is.
  const int process = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (process < 0)
    return ::testing::AssertionSuccess();  // gone already
  const auto ended = [&] {
    pollfd end{process, POLLIN, 0};
    return poll(&end, 1, 0) == 1;
  };
  ::testing::AssertionResult result =
      WaitFor("process " + std::to_string(pid) + " to end", ended, limit);
  if (!result) {
    syscall(SYS_pidfd_send_signal, process, SIGKILL, nullptr, 0);
    // The caller's failure says it was killed; this wait only keeps it from being left.
    static_cast<void>(WaitFor("process " + std::to_string(pid) + " to end on SIGKILL", ended));
    result << "; killed";
  }
  close(process);
  waitpid(pid, nullptr, WNOHANG);  // not a child of the test's: nothing to reap
  return result;
}

}  // namespace flowtest
