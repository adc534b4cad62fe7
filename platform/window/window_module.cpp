// The window back end as a module: SDL and X are loaded only by a run that opens a window.
#include "platform/backend/backend_module.h"
#include "platform/base/module.h"
#include "platform/window/window_backend.h"

FLOW_MODULE_NOTE("window");

extern "C" const void* flow_module() {
  static constexpr pc::BackendModule entry{pc::OpenWindowBackend, pc::WindowLibraryVersion};
  return &entry;
}
