// The outputs' part of a run's plan: where each goes, every place checked and opened once.
#pragma once

#include <string_view>

#include "platform/outputs/output_places.h"
#include "platform/settings/settings.h"

namespace host::machine {

// FLOW_CAPTURE must be an existing folder that can be written; FLOW_RECORD must end in the ending
// of a recording format; each of FLOW_RECORD, FLOW_REPORT and FLOW_HASHES must be a regular file
// that can be created or replaced in a folder that can be written (not a named pipe, a device, a
// folder or a link loop), and so must whatever the names of the captures asked for already hold; no
// two outputs may be the same file, captures included. Throws settings::SettingError with the one
// line, or std::runtime_error for a place that cannot be looked at or opened.
outputs::OutputPlaces OpenOutputPlaces(const settings::Settings& settings,
                                       std::string_view program);

}  // namespace host::machine
