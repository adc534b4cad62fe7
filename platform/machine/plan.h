// One plan for each run: from the settings as read, the program and the back ends of the build,
// what the run will do. Every setting that cannot act here is refused before anything runs, the
// key script is read from its file, and the outputs' places are found and opened once.
#pragma once

#include <span>

#include "platform/machine/backend_table.h"
#include "platform/outputs/output_places.h"
#include "platform/pc/pc.h"
#include "platform/settings/settings.h"

namespace host::machine {

struct Plan {
  // As read, with the key script from its file and, in screensaver mode, --loop on.
  settings::Settings settings;
  const BackendRow* backend = nullptr;  // none: the first of the automatic ones that opens
  outputs::OutputPlaces outputs;
};

// The plan of running `program` with `settings` on one of `backends`. Throws settings::SettingError
// with the one line for a setting that cannot act here (naming it as it was given), or
// std::runtime_error for an output whose place cannot be looked at or opened.
Plan PlanRun(settings::Settings settings, const pc::Program& program,
             std::span<const BackendRow> backends);

}  // namespace host::machine
