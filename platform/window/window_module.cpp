// The window back end as a module: SDL and X are loaded only by a run that opens a window.
#include "platform/backend/backend_module.h"
#include "platform/modules/module.h"
#include "platform/window/private/window_backend.h"

FLOW_MODULE_NOTE("window");

extern "C" const void* flow_module() {
  static constexpr host::backend::BackendModule entry{host::window::OpenWindowBackend,
                                                      host::window::WindowLibraryVersion};
  return &entry;
}
