// The start-up benchmark's peers: a program's own code on the PC's devices and services, run by a
// board that does only what a one-frame headless run needs of one: Esc pressed and released at
// the first keyboard poll, as FLOW_KEYS=1:Esc gives it. No settings, no back end, no modules, no
// outputs and no report, so a peer links only the C++ library.
#pragma once

#include "platform/pc/pc.h"

namespace flowbench {

// Enters `program` on that board; ends with the program's exit code.
[[noreturn]] void RunOneFrame(const pc::Program& program);

}  // namespace flowbench
