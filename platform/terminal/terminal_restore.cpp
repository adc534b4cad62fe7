#include "platform/terminal/private/terminal_restore.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace host::terminal {

namespace {

// Plain static storage: a signal handler may read it, and nothing allocates on the way out.
constexpr std::size_t UndoBytesMax = 256;
constexpr int StalledWriteWaitMs = 100;
int terminal_fd = -1;
termios modes{};
char undo_bytes[UndoBytesMax];
std::size_t undo_length = 0;
std::atomic<bool> armed{false};

}  // namespace

void KeepTerminalRestore(int fd, const termios& modes_found, std::string_view undo) {
  armed.store(false);
  terminal_fd = fd;
  modes = modes_found;
  undo_length = std::min(undo.size(), UndoBytesMax);
  std::copy_n(undo.data(), undo_length, undo_bytes);
  armed.store(true);
}

void RestoreTerminal() {
  if (!armed.exchange(false))
    return;
  const int saved_errno = errno;
  std::size_t written = 0;
  while (written < undo_length) {
    const ssize_t n = write(terminal_fd, undo_bytes + written, undo_length - written);
    pollfd ready{terminal_fd, POLLOUT, 0};
    if (n > 0)
      written += static_cast<std::size_t>(n);
    else if (n < 0 && errno == EAGAIN && poll(&ready, 1, StalledWriteWaitMs) > 0)
      continue;
    else if (n == 0 || errno != EINTR)
      break;  // the terminal is gone or takes nothing: nothing more to give back
  }
  tcsetattr(terminal_fd, TCSANOW, &modes);
  errno = saved_errno;
}

void RearmTerminalRestore() {
  armed.store(true);
}

}  // namespace host::terminal
