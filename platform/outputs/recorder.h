// A file that a recording is written into: one writer for each format (recording_formats.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/palette.h"

namespace host::outputs {

using Seconds = std::chrono::duration<double>;

class Recorder {
 public:
  virtual ~Recorder() = default;

  // The Screen as shown from `shown_at` (since the recording began) until the next frame.
  // Times must not decrease. A write that fails stops the recording; Finish reports it.
  virtual void AddFrame(const uint8_t* screen, const base::DacPalette& palette,
                        Seconds shown_at) = 0;
  virtual bool has_frames() const = 0;
  // What the file holds so far, for a progress line; none for a format written only at the end.
  virtual std::optional<uint64_t> bytes_written() const = 0;
  // Ends the last frame at `end` and closes the file, which needs at least one frame; throws
  // std::runtime_error naming the file and the reason when any of it could not be written.
  virtual void Finish(Seconds end) = 0;
};

}  // namespace host::outputs
