// Where a run's outputs go, found and opened once by the run's plan before anything runs, and
// written there whatever is done to their paths meanwhile.
#pragma once

#include <memory>
#include <optional>

#include "platform/outputs/output_place.h"
#include "platform/outputs/recording_formats.h"

namespace host::outputs {

struct OutputPlaces {
  std::shared_ptr<const OutputFolder> captures;   // FLOW_CAPTURE's folder; none without
  std::shared_ptr<const OutputFolder> snapshots;  // F12's: FLOW_CAPTURE's, else the current one
  std::optional<OutputPlace> record;
  const RecordingFormat* record_format = nullptr;  // the one the record's ending names
  std::optional<OutputPlace> report;
  std::optional<OutputPlace> hashes;
};

}  // namespace host::outputs
