// What a back end must give back to the host even when the process ends from a signal handler.
#pragma once

namespace host::backend {

using RestoreFunction = void (*)();

// The back end that took something of the host (the terminal's modes) leaves how to give it back.
// `restore` must be async-signal-safe and harmless when called twice.
void SetEmergencyRestore(RestoreFunction restore);
// Async-signal-safe; does nothing when no back end left a restore.
void RunEmergencyRestore();

}  // namespace host::backend
