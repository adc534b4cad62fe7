// The terminal back end as a module: chafa is loaded only by a run that draws in the terminal.
#include "platform/backend/backend_module.h"
#include "platform/base/module.h"
#include "platform/terminal/terminal_backend.h"

FLOW_MODULE_NOTE("terminal");

extern "C" const void* flow_module() {
  static constexpr pc::BackendModule entry{pc::OpenTerminalBackend, pc::TerminalLibraryVersion};
  return &entry;
}
