#include "backend_choice.h"

#include <unistd.h>

#include "headless_backend.h"
#include "terminal_backend.h"
#include "window_backend.h"

namespace pc {

namespace {

// A window where a display is available, else the terminal when standard output is one, else
// the window's reason is the line to show.
std::unique_ptr<Backend> OpenAutomatically(const Settings& settings, const char* program_name) {
  try {
    return OpenWindowBackend(settings, program_name);
  } catch (const BackendUnavailable&) {
    if (!isatty(STDOUT_FILENO))
      throw;
  }
  return OpenTerminalBackend(settings, program_name);
}

}  // namespace

std::unique_ptr<Backend> OpenBackend(const Settings& settings, const char* program_name) {
  switch (settings.video) {
    case VideoChoice::Headless:
      return std::make_unique<HeadlessBackend>();
    case VideoChoice::Auto:
      return OpenAutomatically(settings, program_name);
    case VideoChoice::Window:
      return OpenWindowBackend(settings, program_name);
    case VideoChoice::Terminal:
      return OpenTerminalBackend(settings, program_name);
  }
  return nullptr;
}

}  // namespace pc
