// FLOW_REPORT: the report of a run, as one JSON object.
#pragma once

#include "platform/outputs/exit_report.h"
#include "platform/outputs/output_place.h"

namespace host::outputs {

// Throws std::runtime_error naming the file and the reason when it cannot be written.
void WriteReport(const OutputPlace& place, const ExitReport& report);

}  // namespace host::outputs
