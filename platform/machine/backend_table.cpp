// The back ends of this build. A new back end is a folder of its own and one row here.
#include "platform/machine/backend_table.h"

#include <optional>
#include <vector>

#include "platform/base/screen.h"
#include "platform/base/text.h"
#include "platform/headless/headless_backend.h"
#include "platform/machine/plan.h"

#ifdef __EMSCRIPTEN__
#include "platform/web/web_backend.h"
#else
#include "platform/backend/backend_module.h"
#include "platform/modules/module.h"
#endif

namespace host::machine {

namespace {

// Shows nothing, reads no keys and runs as fast as the host.
constexpr BackendTraits HeadlessIs{.automatic = false,
                                   .live_keys = false,
                                   .into_other_window = false,
                                   .shows = settings::Shown::Anything,
                                   .default_speed = std::nullopt};

#ifdef __EMSCRIPTEN__
// In the browser the page is the only host there is.
constexpr BackendRow Rows[] = {
    {.name = "web",
     .is = {.automatic = true,
            .live_keys = true,
            .into_other_window = false,
            .shows = settings::Shown::Picture | settings::Shown::ScaledPicture,
            .default_speed = base::Mode13hRefreshHz},
     .needs = "the page",
     .open = web::OpenWebBackend,
     .version = [] { return std::string("the browser's own canvas"); }},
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
    {.name = "window",
     // As a screensaver nobody types, but a program waiting for a key waits until it is ended.
     .is = {.automatic = true,
            .live_keys = true,
            .into_other_window = true,
            .shows = settings::Shown::Picture | settings::Shown::ScaledPicture |
                     settings::Shown::OwnWindow,
            .default_speed = base::Mode13hRefreshHz},
     .needs = "a display (X11 or Wayland)",
     .open = OpenModule<Window>,
     .version = [] { return modules::ModuleVersion<backend::BackendModule>(Window); }},
    {.name = "terminal",
     .is = {.automatic = true,
            .live_keys = true,
            .into_other_window = false,
            .shows = settings::Shown::Picture | settings::Shown::TerminalCells,
            .default_speed = base::Mode13hRefreshHz},
     .needs = "standard output to be a terminal",
     .open = OpenModule<Terminal>,
     .version = [] { return modules::ModuleVersion<backend::BackendModule>(Terminal); }},
    {.name = "headless",
     .is = HeadlessIs,
     .needs = "a key script to end the run, as it shows nothing and reads no keys",
     .open = headless::OpenHeadlessBackend,
     .version = nullptr},
};
#endif

}  // namespace

std::span<const BackendRow> Backends() {
  return Rows;
}

const BackendRow* BackendNamed(std::span<const BackendRow> rows, std::string_view name) {
  for (const BackendRow& row : rows) {
    if (base::EqualsIgnoringCase(row.name, name))
      return &row;
  }
  return nullptr;
}

OpenedBackend OpenIdleBackend() {
  return {std::make_unique<headless::HeadlessBackend>(), &HeadlessIs};
}

std::string BackendLibraryVersions() {
  std::string text;
  for (const BackendRow& row : Rows) {
    if (row.version != nullptr)
      text += (text.empty() ? "" : ", ") + row.version();
  }
  return text;
}

OpenedBackend OpenBackend(const Plan& plan, const char* program_name, backend::HostEvents& events) {
  const backend::BackendOpening opening{.view = plan.settings.view,
                                        .video_named_by = plan.settings.NameOf("FLOW_VIDEO"),
                                        .program_name = program_name,
                                        .events = events};
  if (plan.backend != nullptr)
    return {plan.backend->open(opening), &plan.backend->is};
  // When none opens, the first one's reason is the line to show.
  std::optional<backend::BackendUnavailable> first_failure;
  for (const BackendRow& row : Rows) {
    if (!row.is.automatic)
      continue;
    try {
      return {row.open(opening), &row.is};
    } catch (const backend::BackendUnavailable& failure) {
      if (!first_failure)
        first_failure = failure;
    }
  }
  throw *first_failure;
}

}  // namespace host::machine
