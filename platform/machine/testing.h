// For tests only: puts the stand-in PC back into the state it has when a program is loaded.
#pragma once

#include <cstddef>

namespace host::machine::testing {

// Video memory and DAC zero, mode 03h, keyboard and BIOS buffer empty, interrupts enabled, the
// random generator at state 0 and `dos_memory_bytes` of free DOS memory.
void ResetMachine(std::size_t dos_memory_bytes = 491520);

}  // namespace host::machine::testing
