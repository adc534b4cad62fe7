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
#include "platform/modules/module.h"
#endif

namespace host::machine {

namespace {

#ifdef __EMSCRIPTEN__
// In the browser the page is the only host there is.
constexpr BackendRow Rows[] = {
    {{"web", true, true, false},
     "the page",
     web::OpenWebBackend,
     [] { return std::string("the browser's own canvas"); }},
};
#else
// The window and the terminal are modules, loaded when a run opens them; a missing one is a back
// end that cannot open here, and a refused one ends the run.
template <const char* Name>
std::unique_ptr<backend::Backend> OpenModule(const backend::BackendOpening& opening) {
  const backend::BackendModule* module = nullptr;
  try {
    module = &modules::ModuleEntry<backend::BackendModule>(Name);
  } catch (const modules::ModuleMissing& missing) {
    throw backend::BackendUnavailable(missing.what());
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
     [] { return modules::ModuleVersion<backend::BackendModule>(Window); }},
    {{"terminal", true, true, false},
     "standard output to be a terminal",
     OpenModule<Terminal>,
     [] { return modules::ModuleVersion<backend::BackendModule>(Terminal); }},
    {{"headless", false, false, false},
     "a key script to end the run, as it shows nothing and reads no keys",
     headless::OpenHeadlessBackend,
     nullptr},
};
#endif

}  // namespace

std::span<const BackendRow> Backends() {
  return Rows;
}

std::span<const settings::BackendAbilities> BackendAbilitiesOfBuild() {
  static const std::vector<settings::BackendAbilities> abilities = [] {
    std::vector<settings::BackendAbilities> all;
    for (const BackendRow& row : Rows)
      all.push_back(row.is);
    return all;
  }();
  return abilities;
}

const BackendRow* BackendNamed(std::string_view name) {
  for (const BackendRow& row : Rows) {
    if (base::EqualsIgnoringCase(row.is.name, name))
      return &row;
  }
  return nullptr;
}

std::unique_ptr<backend::Backend> OpenIdleBackend() {
  return std::make_unique<headless::HeadlessBackend>();
}

std::string BackendLibraryVersions() {
  std::string text;
  for (const BackendRow& row : Rows) {
    if (row.version != nullptr)
      text += (text.empty() ? "" : ", ") + row.version();
  }
  return text;
}

std::unique_ptr<backend::Backend> OpenBackend(const settings::Settings& settings,
                                              const char* program_name,
                                              backend::HostEvents& events) {
  const backend::BackendOpening opening{settings.view, program_name, events};
  if (!settings.video.empty())
    return BackendNamed(settings.video)->open(opening);
  // When none opens, the first one's reason is the line to show.
  std::optional<backend::BackendUnavailable> first_failure;
  for (const BackendRow& row : Rows) {
    if (!row.is.automatic)
      continue;
    try {
      return row.open(opening);
    } catch (const backend::BackendUnavailable& failure) {
      if (!first_failure)
        first_failure = failure;
    }
  }
  throw *first_failure;
}

}  // namespace host::machine
