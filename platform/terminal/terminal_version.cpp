/*
 * Names the chafa version from its header's macros, so the one compiled against, not one found at
 * run time.
 */
#include <chafa.h>

#include "platform/terminal/private/terminal_backend.h"

namespace host::terminal {

std::string TerminalLibraryVersion() {
  return "chafa " + std::to_string(CHAFA_MAJOR_VERSION) + "." +
         std::to_string(CHAFA_MINOR_VERSION) + "." + std::to_string(CHAFA_MICRO_VERSION);
}

}  // namespace host::terminal
