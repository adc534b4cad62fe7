// The recording being written, as the handler of a second stop signal, which ends the process
// at once, can still leave it: cut after its last complete part, or removed when it has none.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/outputs/output_file.h"

namespace host::outputs {

// From now on a signal would close `file`, which holds nothing complete yet; `tail` (a few bytes)
// is what the format needs after its last complete part to end there.
void ArmSignalClose(const OutputFile& file, std::string_view tail = {});
// The first `bytes` of the file, with the tail after them, are a complete file of its format.
// A format that is never complete before it is closed normally (a video, with its index at the
// end) never calls this.
void MarkCompleteForSignalClose(uint64_t bytes);
// The recording is closed normally, or gone.
void DisarmSignalClose();

// For the handler of a second stop signal: ends the recording being written after its last
// complete part and renames it into place; removes it when it has none. Async-signal-safe; does
// nothing when no recording is being written.
void CloseRecordingAtSignal();

}  // namespace host::outputs
