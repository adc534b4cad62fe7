#include "platform/machine/private/stop_signals.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <ctime>

#include "platform/backend/emergency_restore.h"
#include "platform/backend/host_wake.h"
#include "platform/base/signals.h"
#include "platform/outputs/run_outputs.h"

namespace host::machine {

namespace {

// A terminal that closes is told twice at once, by the shell and by the kernel: the SIGHUPs that
// come this soon after the first are that one hang-up.
constexpr int64_t SameHangUpNanoseconds = 1'000'000'000;

std::atomic<int> signals_seen{0};
std::atomic<bool> stop_pending{false};
std::atomic<int64_t> first_hang_up{-1};  // on the monotonic clock, in nanoseconds

int64_t MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Whether this SIGHUP is one already had.
bool IsSameHangUp() {
  const int64_t now = MonotonicNanoseconds();
  int64_t first = -1;
  if (first_hang_up.compare_exchange_strong(first, now))
    return false;
  return now - first < SameHangUpNanoseconds;
}

void OnStopSignal(int signal_number) {
  if (signal_number == SIGHUP && IsSameHangUp())
    return;
  if (signals_seen.fetch_add(1) > 0) {
    outputs::RunOutputs::CloseAtSignal();
    backend::RunEmergencyRestore();
    _exit(128 + signal_number);
  }
  stop_pending.store(true);
  backend::WakeHost();
}

}  // namespace

void InstallStopSignals() {
  backend::OpenHostWake();
  base::HandleSignals({SIGINT, SIGTERM, SIGHUP}, OnStopSignal, base::Interrupted::Return);
}

bool TakeStopSignal() {
  return stop_pending.exchange(false, std::memory_order_relaxed);
}

}  // namespace host::machine
