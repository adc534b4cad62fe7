// The program: start-up, the frame loop until Esc is released, and the exit.
#pragma once

#include "platform/pc/pc.h"

namespace flow32 {

[[noreturn]] void Flow32Main();

// The program as the PC loads and enters it, with the lines of its usage.
extern const pc::Program Flow32Program;

}  // namespace flow32
