#include "platform/backend/host_wake.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>

namespace host::backend {

namespace {

std::atomic<int> read_end{-1};
std::atomic<int> write_end{-1};
// Set after each write, so that a clear with nothing written costs no read (in the browser a read
// of the empty pipe is an exception thrown in the page's script, at every service point).
std::atomic<bool> written{false};

}  // namespace

void OpenHostWake() {
  if (read_end.load() >= 0)
    return;
  int ends[2];
  if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0)
    return;  // waits then end at their deadlines only, as they would without a signal
  read_end.store(ends[0]);
  write_end.store(ends[1]);
}

int HostWakeDescriptor() {
  return read_end.load();
}

void WakeHost() {
  const int fd = write_end.load();
  if (fd < 0)
    return;
  const int saved_errno = errno;
  const char byte = 1;
  // A full pipe already wakes the wait, so a write that fails loses nothing.
  [[maybe_unused]] const ssize_t count = write(fd, &byte, 1);
  written.store(true);
  errno = saved_errno;
}

void ClearHostWake() {
  const int fd = read_end.load();
  if (fd < 0 || !written.exchange(false))
    return;
  std::array<char, 64> bytes;
  while (read(fd, bytes.data(), bytes.size()) > 0) {
  }
}

}  // namespace host::backend
