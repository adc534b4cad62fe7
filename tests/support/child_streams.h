// Standard streams for a child process that are no device of the machine.
#pragma once

namespace flowtest {

// An input that ends at once: a pipe with no writer. Safe to call between fork and exec.
int EndedInput();
// An output kept nowhere: a file in /tmp with no name. Safe to call between fork and exec.
int DiscardedOutput();

}  // namespace flowtest
