#include "backend_choice.h"

#include "headless_backend.h"
#include "window_backend.h"

namespace pc {

namespace {

// A window where a display is available, then the terminal when standard output is one; when
// neither can be had, the window's reason is the line to show.
std::unique_ptr<Backend> OpenAutomatically(const Settings& settings, const char* program_name) {
  return OpenWindowBackend(settings, program_name);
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
      throw BackendUnavailable(
          "the terminal cannot show the Screen in this build; "
          "FLOW_VIDEO=headless runs without a display");
  }
  return nullptr;
}

}  // namespace pc
