#include "backend_choice.h"

#include "headless_backend.h"
#include "terminal_backend.h"

namespace pc {

std::unique_ptr<Backend> OpenBackend(const Settings& settings, const char* program_name) {
  switch (settings.video) {
    case VideoChoice::Headless:
    case VideoChoice::Auto:
      return std::make_unique<HeadlessBackend>();
    case VideoChoice::Window:
      throw BackendUnavailable(
          "no window could be opened: this build has no window; "
          "FLOW_VIDEO=headless runs without one");
    case VideoChoice::Terminal:
      return OpenTerminalBackend(settings, program_name);
  }
  return nullptr;
}

}  // namespace pc
