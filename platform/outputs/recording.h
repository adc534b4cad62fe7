// FLOW_RECORD: the frames of a run, in a file written frame by frame so memory stays flat.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/clock.h"
#include "platform/base/palette.h"
#include "platform/base/screen.h"
#include "platform/outputs/output_place.h"
#include "platform/outputs/recorder.h"
#include "platform/outputs/recording_formats.h"

namespace host::outputs {

// A headless recording at FLOW_SPEED=max is timed as one frame per refresh.
inline constexpr double HeadlessRecordingSpeed = base::Mode13hRefreshHz;

// Which frames of a run a recording holds and when each was shown.
class Recording {
 public:
  // Into `place` in `format`, its pictures at `size`. With `frames_per_second` every frame
  // counted is recorded at that rate (headless); without, only the frames a display showed,
  // timed by the wall clock.
  Recording(const RecordingFormat& format, OutputPlace place,
            std::optional<double> frames_per_second,
            settings::RecordSize size = settings::RecordSize::Native);

  // At every keyboard poll; `shown` when the back end put this frame on the display.
  void Poll(uint64_t frame, bool shown, const uint8_t* screen, const base::DacPalette& palette);
  // The back end put the Screen on the display between polls: held from now, when only what was
  // shown is recorded.
  void PictureShown(const uint8_t* screen, const base::DacPalette& palette);
  // At exit, after `frames` polls, with the Screen as it stands: the one frame of a run that
  // recorded none. Throws std::runtime_error as Recorder::Finish does.
  void Finish(uint64_t frames, const uint8_t* screen, const base::DacPalette& palette);
  std::optional<uint64_t> bytes_written() const { return recorder_->bytes_written(); }

 private:
  Seconds SinceStart() const;

  std::unique_ptr<Recorder> recorder_;
  std::optional<double> frames_per_second_;
  std::optional<base::Clock::time_point> start_;
};

}  // namespace host::outputs
