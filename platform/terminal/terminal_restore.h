// The terminal given back as it was found, on every way out, also from a signal handler.
#pragma once

#include <termios.h>

#include <string_view>

namespace pc {

// Remembers how to give back the terminal on `fd`: the modes it had and the bytes that undo what
// the run sent to it (alternate screen, hidden cursor, colours).
void KeepTerminalRestore(int fd, const termios& modes_found, std::string_view undo);
// Gives the terminal back the first time it is called after KeepTerminalRestore; later calls do
// nothing. Async-signal-safe.
void RestoreTerminal();

}  // namespace pc
