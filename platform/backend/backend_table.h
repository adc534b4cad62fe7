// The back ends of this build, one row each: what FLOW_VIDEO calls it, how it is opened, what it
// needs, and the libraries it uses. The settings, the choice, --help and --version all read it.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/backend/backend.h"
#include "platform/backend/view_options.h"

namespace pc {

struct BackendRow {
  std::string_view name;   // FLOW_VIDEO's word for it
  std::string_view needs;  // what it needs to open, for --help
  bool automatic;          // tried by FLOW_VIDEO=auto, in the table's order
  bool live_keys;          // a person can type keys; without, a run needs a key script to end
  // Throws BackendUnavailable with the one line to show when it cannot open here.
  std::unique_ptr<Backend> (*open)(const ViewOptions& view, const char* program_name);
  std::string (*version)();  // its libraries, for --version; none when it uses none
};

std::span<const BackendRow> Backends();
// The row whose name is `name`, whatever its case; none when there is none.
const BackendRow* BackendNamed(std::string_view name);

}  // namespace pc
