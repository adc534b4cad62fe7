#include "platform/machine/backend_choice.h"

#include <unistd.h>

#include "platform/headless/headless_backend.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/window/window_backend.h"

namespace pc {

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

std::unique_ptr<Backend> OpenHeadlessBackend() {
  return std::make_unique<HeadlessBackend>();
}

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

}  // namespace pc
