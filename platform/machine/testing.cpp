/*
 * Resets the machine for tests by passing the memory size on.
 */
#include "platform/machine/testing.h"

#include "platform/machine/machine.h"

namespace host::machine::testing {

void ResetMachine(std::size_t dos_memory_bytes) {
  TheMachine().Reset(dos_memory_bytes);
}

}  // namespace host::machine::testing
