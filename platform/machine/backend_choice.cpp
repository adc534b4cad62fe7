#include "platform/machine/backend_choice.h"

#include "platform/headless/headless_backend.h"

#ifdef __EMSCRIPTEN__
#include "platform/web/web_backend.h"
#else
#include <unistd.h>

#include "platform/terminal/terminal_backend.h"
#include "platform/window/window_backend.h"
#endif

namespace pc {

std::unique_ptr<Backend> OpenHeadlessBackend() {
  return std::make_unique<HeadlessBackend>();
}

#ifdef __EMSCRIPTEN__

// In the browser the page is the only host there is.
std::unique_ptr<Backend> OpenBackend(const Settings& settings, const char* program_name) {
  return OpenWebBackend(settings.view, program_name);
}

std::string BackendLibraryVersions() {
  return "the browser's own canvas";
}

#else

namespace {

// A window where a display is available, else the terminal when standard output is one, else
// the window's reason is the line to show.
std::unique_ptr<Backend> OpenAutomatically(const Settings& settings, const char* program_name) {
  try {
    return OpenWindowBackend(settings.view, program_name);
  } catch (const BackendUnavailable&) {
    if (!isatty(STDOUT_FILENO))
      throw;
  }
  return OpenTerminalBackend(settings.view, program_name);
}

}  // namespace

std::string BackendLibraryVersions() {
  return WindowLibraryVersion() + ", " + TerminalLibraryVersion();
}

std::unique_ptr<Backend> OpenBackend(const Settings& settings, const char* program_name) {
  switch (settings.video) {
    case VideoChoice::Headless:
      return OpenHeadlessBackend();
    case VideoChoice::Auto:
      return OpenAutomatically(settings, program_name);
    case VideoChoice::Window:
      return OpenWindowBackend(settings.view, program_name);
    case VideoChoice::Terminal:
      return OpenTerminalBackend(settings.view, program_name);
  }
  return nullptr;
}

#endif

}  // namespace pc
