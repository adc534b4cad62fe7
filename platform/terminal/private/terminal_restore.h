// The terminal given back as it was found, on every way out, also from a signal handler.
#pragma once

#include <termios.h>

#include <string_view>

namespace host::terminal {

// Remembers how to give back the terminal on `fd`: the modes it had and the bytes that undo what
// the run sent to it (alternate screen, hidden cursor, colours).
void KeepTerminalRestore(int fd, const termios& modes_found, std::string_view undo);
// Gives the terminal back the first time it is called after KeepTerminalRestore (or after
// RearmTerminalRestore); later calls do nothing. A terminal that takes no output for a short while
// gets the modes back without the rest of the bytes. Async-signal-safe.
void RestoreTerminal();
// The terminal taken again after it was given back for a while (a suspend): the next
// RestoreTerminal gives it back again.
void RearmTerminalRestore();

}  // namespace host::terminal
