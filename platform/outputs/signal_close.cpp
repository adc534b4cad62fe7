#include "platform/outputs/private/signal_close.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>

namespace host::outputs {

namespace {

// What the handler can use: plain static storage, filled before it is armed.
struct SignalClose {
  std::atomic<bool> armed{false};
  int fd = -1;
  int folder = -1;
  std::atomic<uint64_t> complete_bytes{0};  // the file up to the end of its last whole part
  char temporary[NAME_MAX + 1] = {};
  char name[NAME_MAX + 1] = {};
  char tail[16] = {};
  std::size_t tail_bytes = 0;
};
SignalClose signal_closes[2];  // by ClosedAtSignal

void CloseAtSignal(SignalClose& signal_close) {
  const auto complete = static_cast<off_t>(signal_close.complete_bytes.load());
  const auto tail_bytes = static_cast<ssize_t>(signal_close.tail_bytes);
  if (complete > 0 && ftruncate(signal_close.fd, complete) == 0 &&
      pwrite(signal_close.fd, signal_close.tail, signal_close.tail_bytes, complete) == tail_bytes &&
      PutIntoPlace(signal_close.fd, signal_close.folder, signal_close.temporary, signal_close.name)
              .outcome == Placing::Placed) {
    return;
  }
  unlinkat(signal_close.folder, signal_close.temporary, 0);
}

SignalClose& Slot(ClosedAtSignal kind) {
  return signal_closes[static_cast<int>(kind)];
}

}  // namespace

void ArmSignalClose(const OutputFile& file, std::string_view tail, ClosedAtSignal kind) {
  SignalClose& signal_close = Slot(kind);
  if (file.temporary_name().size() > NAME_MAX || file.name().size() > NAME_MAX ||
      tail.size() > sizeof signal_close.tail) {
    return;  // such a file is only ever closed normally
  }
  tail.copy(signal_close.tail, tail.size());  // a video has none, and no data to copy from
  signal_close.tail_bytes = tail.size();
  signal_close.fd = file.fd();
  signal_close.folder = file.folder_fd();
  signal_close.complete_bytes.store(0);
  std::strcpy(signal_close.temporary, file.temporary_name().c_str());
  std::strcpy(signal_close.name, file.name().c_str());
  signal_close.armed.store(true);
}

void MarkCompleteForSignalClose(uint64_t bytes, ClosedAtSignal kind) {
  Slot(kind).complete_bytes.store(bytes);
}

void DisarmSignalClose(ClosedAtSignal kind) {
  Slot(kind).armed.store(false);
}

void CloseFilesAtSignal() {
  for (SignalClose& signal_close : signal_closes) {
    if (signal_close.armed.exchange(false))
      CloseAtSignal(signal_close);
  }
}

}  // namespace host::outputs
