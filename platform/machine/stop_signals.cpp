#include "platform/machine/stop_signals.h"

#include <unistd.h>

#include <atomic>
#include <csignal>

#include "platform/backend/emergency_restore.h"
#include "platform/backend/host_wake.h"
#include "platform/outputs/run_outputs.h"

namespace pc {

namespace {

std::atomic<int> signals_seen{0};
std::atomic<bool> stop_pending{false};

void OnStopSignal(int signal_number) {
  if (signals_seen.fetch_add(1) > 0) {
    RunOutputs::CloseAtSignal();
    RunEmergencyRestore();
    _exit(128 + signal_number);
  }
  stop_pending.store(true);
  WakeHost();
}

}  // namespace

void InstallStopSignals() {
  OpenHostWake();
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

bool TakeStopSignal() {
  return stop_pending.exchange(false, std::memory_order_relaxed);
}

}  // namespace pc
