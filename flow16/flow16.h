// The flow16 program: start-up, the warm-up, the main loop and the exit.
#pragma once

namespace flow16 {

// The program's entry; ends through pc::Exit(0) once a key is waiting.
void Flow16Main();

// The program's data as loading it leaves it, each variable its initial value: so that a start
// again runs as the first did.
void LoadFlow16Data();

}  // namespace flow16
