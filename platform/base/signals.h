// The one way a signal handler is set up.
#pragma once

#include <initializer_list>

namespace base {

// What a blocking call that the signal interrupts does: start again, or return (EINTR), so that
// the waiting code sees the signal at once.
enum class Interrupted { Restart, Return };

// Runs `handler` on each of `signal_numbers`, one at a time: while it runs for one of them, the
// others wait.
void HandleSignals(std::initializer_list<int> signal_numbers, void (*handler)(int),
                   Interrupted interrupted);

}  // namespace base
