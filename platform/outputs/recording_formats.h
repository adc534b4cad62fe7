// The recording formats of this build, one row each: the ending of FLOW_RECORD's path that names
// it and how its file is opened. The output-path check, the opener and --help all read it.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/outputs/output_place.h"
#include "platform/outputs/recorder.h"

namespace host::outputs {

struct RecordingFormat {
  std::string_view ending;  // ".gif"
  std::string_view kind;    // what is written, for --help: "animated GIF"
  // Creates the file; throws std::runtime_error naming it and the reason when it cannot.
  std::unique_ptr<Recorder> (*open)(OutputPlace place, settings::RecordSize size);
};

std::span<const RecordingFormat> RecordingFormats();
// The format `path` ends in; none when it ends in none of them.
const RecordingFormat* RecordingFormatOf(std::string_view path);
// The endings as a message lists them: ".gif, .webp, .mp4 or .webm".
std::string RecordingEndings();

}  // namespace host::outputs
