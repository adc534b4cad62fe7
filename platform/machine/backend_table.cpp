// The back ends of this build. A new back end is a folder of its own and one row here.
#include "platform/backend/backend_table.h"

#include "platform/base/text.h"

#ifdef __EMSCRIPTEN__
#include "platform/web/web_backend.h"
#else
#include "platform/headless/headless_backend.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/window/window_backend.h"
#endif

namespace pc {

namespace {

#ifdef __EMSCRIPTEN__
// In the browser the page is the only host there is.
constexpr BackendRow Rows[] = {
    {"web", "the page", true, true, OpenWebBackend,
     [] { return std::string("the browser's own canvas"); }},
};
#else
constexpr BackendRow Rows[] = {
    {"window", "a display (X11 or Wayland)", true, true, OpenWindowBackend, WindowLibraryVersion},
    {"terminal", "standard output to be a terminal", true, true, OpenTerminalBackend,
     TerminalLibraryVersion},
    {"headless", "a key script to end the run, as it shows nothing and reads no keys", false, false,
     OpenHeadlessBackend, nullptr},
};
#endif

}  // namespace

std::span<const BackendRow> Backends() {
  return Rows;
}

const BackendRow* BackendNamed(std::string_view name) {
  for (const BackendRow& row : Rows) {
    if (EqualsIgnoringCase(row.name, name))
      return &row;
  }
  return nullptr;
}

}  // namespace pc
