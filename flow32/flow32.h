// The program: start-up, the frame loop until Esc is released, and the exit.
#pragma once

#include "platform/pc/pc.h"

[[noreturn]] void Flow32Main();

// The program's data as loading it leaves it, each variable its initial value: so that a start
// again runs as the first did.
void LoadFlow32Data();

// The program as the PC loads and enters it, with the lines of its usage.
extern const pc::Program Flow32Program;
