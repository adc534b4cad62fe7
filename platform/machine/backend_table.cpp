// The back ends of this build. A new back end is a folder of its own and one row here.
#include "platform/machine/backend_table.h"

#include <optional>
#include <vector>

#include "platform/base/text.h"
#include "platform/headless/headless_backend.h"

#ifdef __EMSCRIPTEN__
#include "platform/web/web_backend.h"
#else
#include "platform/backend/backend_module.h"
#include "platform/base/module.h"
#endif

namespace pc {

namespace {

#ifdef __EMSCRIPTEN__
// In the browser the page is the only host there is.
constexpr BackendRow Rows[] = {
    {{"web", true, true, false},
     "the page",
     OpenWebBackend,
     [] { return std::string("the browser's own canvas"); }},
};
#else
// The window and the terminal are modules, loaded when a run opens them; a missing one is a back
// end that cannot open here, and a refused one ends the run.
template <const char* Name>
std::unique_ptr<Backend> OpenModule(const BackendOpening& opening) {
  const BackendModule* module = nullptr;
  try {
    module = &ModuleEntry<BackendModule>(Name);
  } catch (const ModuleMissing& missing) {
    throw BackendUnavailable(missing.what());
  }
  return module->open(opening);
}

constexpr char Window[] = "window";
constexpr char Terminal[] = "terminal";

constexpr BackendRow Rows[] = {
    // It also draws into a window another program made, as a screensaver.
    {{"window", true, true, true},
     "a display (X11 or Wayland)",
     OpenModule<Window>,
     [] { return ModuleVersion<BackendModule>(Window); }},
    {{"terminal", true, true, false},
     "standard output to be a terminal",
     OpenModule<Terminal>,
     [] { return ModuleVersion<BackendModule>(Terminal); }},
    {{"headless", false, false, false},
     "a key script to end the run, as it shows nothing and reads no keys",
     OpenHeadlessBackend,
     nullptr},
};
#endif

}  // namespace

std::span<const BackendRow> Backends() {
  return Rows;
}

std::span<const BackendAbilities> BackendAbilitiesOfBuild() {
  static const std::vector<BackendAbilities> abilities = [] {
    std::vector<BackendAbilities> all;
    for (const BackendRow& row : Rows)
      all.push_back(row.is);
    return all;
  }();
  return abilities;
}

const BackendRow* BackendNamed(std::string_view name) {
  for (const BackendRow& row : Rows) {
    if (EqualsIgnoringCase(row.is.name, name))
      return &row;
  }
  return nullptr;
}

std::unique_ptr<Backend> OpenIdleBackend() {
  return std::make_unique<HeadlessBackend>();
}

std::string BackendLibraryVersions() {
  std::string text;
  for (const BackendRow& row : Rows) {
    if (row.version != nullptr)
      text += (text.empty() ? "" : ", ") + row.version();
  }
  return text;
}

std::unique_ptr<Backend> OpenBackend(const Settings& settings, const char* program_name,
                                     HostEvents& events) {
  const BackendOpening opening{settings.view, program_name, events};
  if (!settings.video.empty())
    return BackendNamed(settings.video)->open(opening);
  // When none opens, the first one's reason is the line to show.
  std::optional<BackendUnavailable> first_failure;
  for (const BackendRow& row : Rows) {
    if (!row.is.automatic)
      continue;
    try {
      return row.open(opening);
    } catch (const BackendUnavailable& failure) {
      if (!first_failure)
        first_failure = failure;
    }
  }
  throw *first_failure;
}

}  // namespace pc
