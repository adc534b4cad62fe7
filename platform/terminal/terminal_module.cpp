// The terminal back end as a module: chafa is loaded only by a run that draws in the terminal.
#include "platform/backend/backend_module.h"
#include "platform/modules/module.h"
#include "platform/terminal/private/terminal_backend.h"

FLOW_MODULE_NOTE("terminal");

extern "C" const void* flow_module() {
  static constexpr host::backend::BackendModule entry{host::terminal::OpenTerminalBackend,
                                                      host::terminal::TerminalLibraryVersion};
  return &entry;
}
