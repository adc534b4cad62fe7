/*
 * Installs one handler, with the same mask and flags, for a whole list of signals.
 */
#include "platform/base/signals.h"

#include <csignal>

namespace base {

void HandleSignals(std::initializer_list<int> signal_numbers, void (*handler)(int),
                   Interrupted interrupted) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = interrupted == Interrupted::Restart ? SA_RESTART : 0;
  sigemptyset(&action.sa_mask);
  // The mask must be full before the first sigaction, which takes it as it stands.
  for (int signal_number : signal_numbers)
    sigaddset(&action.sa_mask, signal_number);
  for (int signal_number : signal_numbers)
    sigaction(signal_number, &action, nullptr);
}

}  // namespace base
