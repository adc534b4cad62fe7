// The back ends of this build, one row each, and the choice among them: what FLOW_VIDEO calls
// each, what it is, how it is opened, what it needs and the libraries it uses. The run's plan,
// --help and --version all read it.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/backend/backend.h"
#include "platform/settings/settings.h"

namespace host::machine {

struct Plan;

// What a back end is, said once in its row.
struct BackendTraits {
  bool automatic;          // tried by FLOW_VIDEO=auto, in the table's order
  bool live_keys;          // a person can type keys; without, a run needs a key script to end
  bool into_other_window;  // draws into a window another program made (screensaver mode)
  settings::Shown shows;   // what it shows, which the settings that act on it need
  std::optional<double> default_speed;  // when FLOW_SPEED is not given; none: as fast as the host
  // Without, a recording holds every frame counted; with, the pictures shown.
  bool ShowsPictures() const { return shows != settings::Shown::Anything; }
};

struct BackendRow {
  std::string_view name;  // FLOW_VIDEO's word for it
  BackendTraits is;
  std::string_view needs;  // what it needs to open, for --help
  backend::BackendOpener open;
  std::string (*version)();  // its libraries, for --version; none when it uses none
};

// A back end opened, and what it is.
struct OpenedBackend {
  std::unique_ptr<backend::Backend> backend;
  const BackendTraits* is;
};

std::span<const BackendRow> Backends();
// The row of `rows` whose name is `name`, whatever its case; none when there is none.
const BackendRow* BackendNamed(std::span<const BackendRow> rows, std::string_view name);

// The back end of a machine that no program has started (tests): shows nothing, reads no keys.
OpenedBackend OpenIdleBackend();
// The libraries of the back ends, for --version: "SDL 2.26.5, chafa 1.12.4".
std::string BackendLibraryVersions();
// The back end the plan chose, or with auto the first that opens, in the table's order, raising
// the host's events to `events`. Throws BackendUnavailable with the one line to show.
OpenedBackend OpenBackend(const Plan& plan, const char* program_name, backend::HostEvents& events);

}  // namespace host::machine
