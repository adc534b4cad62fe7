// SIGINT, SIGTERM and SIGHUP ask the program to end through its own exit; a second one closes the
// recording with the frames so far, gives the terminal back and ends the process at once. The
// SIGHUPs of one hang-up, which come together, are one.
#pragma once

namespace host::machine {

void InstallStopSignals();
// True once for each stop asked for since the last call.
bool TakeStopSignal();

}  // namespace host::machine
