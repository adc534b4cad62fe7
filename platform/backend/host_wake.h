// Wakes a back end's wait from a signal handler: a self-pipe whose read end every wait polls
// beside the back end's own descriptors, so a signal never waits for a timeout to be seen.
#pragma once

namespace host::backend {

// Opens the pipe; before any handler that wakes is installed. Harmless when called again.
void OpenHostWake();
// The read end, readable while a wake is pending; -1 before OpenHostWake.
int HostWakeDescriptor();
// Async-signal-safe; does nothing before OpenHostWake.
void WakeHost();
// Empties the pipe. Whoever checks the flags a handler sets calls it first, so that a signal
// coming after the check leaves the pipe readable and the next wait returns at once.
void ClearHostWake();

}  // namespace host::backend
