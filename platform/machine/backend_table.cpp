// The back ends of this build. A new back end is a folder of its own and one row here.
#include "platform/backend/backend_table.h"

#include "platform/base/text.h"

#ifdef __EMSCRIPTEN__
#include "platform/web/web_backend.h"
#else
#include "platform/backend/backend_module.h"
#include "platform/base/module.h"
#include "platform/headless/headless_backend.h"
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
// The window and the terminal are modules, loaded when a run opens them; a missing one is a back
// end that cannot open here, and a refused one ends the run.
template <const char* Name>
std::unique_ptr<Backend> OpenModule(const ViewOptions& view, const char* program_name) {
  const BackendModule* module = nullptr;
  try {
    module = &ModuleEntry<BackendModule>(Name);
  } catch (const ModuleMissing& missing) {
    throw BackendUnavailable(missing.what());
  }
  return module->open(view, program_name);
}

constexpr char Window[] = "window";
constexpr char Terminal[] = "terminal";

constexpr BackendRow Rows[] = {
    {"window", "a display (X11 or Wayland)", true, true, OpenModule<Window>,
     [] { return ModuleVersion<BackendModule>(Window); }},
    {"terminal", "standard output to be a terminal", true, true, OpenModule<Terminal>,
     [] { return ModuleVersion<BackendModule>(Terminal); }},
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
