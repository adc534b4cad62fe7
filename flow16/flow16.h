// The flow16 program: start-up, the warm-up, the main loop and the exit.
#pragma once

#include "platform/pc/pc.h"

namespace flow16 {

// The program's entry; ends through pc::Exit(0) once a key is waiting.
void Flow16Main();

// The program as the PC loads and enters it, with the lines of its usage.
extern const pc::Program Flow16Program;

}  // namespace flow16
