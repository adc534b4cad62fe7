// The files being written as the run goes, as the handler of a second stop signal, which ends the
// process at once, can still leave them: each cut after its last complete part, or removed when it
// has none. One of each kind: the recording and the frame hashes.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/outputs/output_file.h"

namespace host::outputs {

enum class ClosedAtSignal { Recording, Hashes };

// From now on a signal would close `file`, which holds nothing complete yet; `tail` (a few bytes)
// is what the format needs after its last complete part to end there.
void ArmSignalClose(const OutputFile& file, std::string_view tail = {},
                    ClosedAtSignal kind = ClosedAtSignal::Recording);
// The first `bytes` of the file, with the tail after them, are a complete file of its format.
// A format that is never complete before it is closed normally (a video, with its index at the
// end) never calls this.
void MarkCompleteForSignalClose(uint64_t bytes, ClosedAtSignal kind = ClosedAtSignal::Recording);
// The file is closed normally, or gone.
void DisarmSignalClose(ClosedAtSignal kind = ClosedAtSignal::Recording);

// For the handler of a second stop signal: ends each file being written after its last complete
// part and renames it into place; removes one that has none. Async-signal-safe; does nothing for
// a kind of which no file is being written.
void CloseFilesAtSignal();

}  // namespace host::outputs
