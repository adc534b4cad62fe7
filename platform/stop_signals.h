// SIGINT and SIGTERM ask the program to end through its own exit; a second one ends it at once.
#pragma once

namespace pc {

void InstallStopSignals();
// True once for each stop asked for since the last call.
bool TakeStopSignal();

}  // namespace pc
