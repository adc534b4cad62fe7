/*
 * Passes frames to a Recorder with the time each was shown. With frames_per_second_ set, times are
 * worked out from frame numbers; without it, they run on the clock from the first picture shown.
 */
#include "platform/outputs/recording.h"

#include <stdexcept>

#include "platform/outputs/recording_formats.h"

namespace host::outputs {

Recording::Recording(const RecordingFormat& format, OutputPlace place,
                     std::optional<double> frames_per_second, settings::RecordSize size)
    : recorder_(format.open(std::move(place), size)), frames_per_second_(frames_per_second) {}

void Recording::Poll(uint64_t frame, bool shown, const uint8_t* screen,
                     const base::DacPalette& palette) {
  if (frames_per_second_) {
    // Frames count from 1, so that the first starts at 0; a `frame` of 0 would wrap around.
    recorder_->AddFrame(screen, palette, Seconds((frame - 1) / *frames_per_second_));
    return;
  }
  if (shown)
    PictureShown(screen, palette);
}

void Recording::PictureShown(const uint8_t* screen, const base::DacPalette& palette) {
  // At a fixed rate Poll already records each frame.
  if (frames_per_second_)
    return;
  if (!start_)
    start_ = base::Now();
  recorder_->AddFrame(screen, palette, SinceStart());
}

void Recording::Finish(uint64_t frames, const uint8_t* screen, const base::DacPalette& palette) {
  if (!recorder_->has_frames())
    recorder_->AddFrame(screen, palette, Seconds(0));
  // The last frame ends where the next would start: at 50 a second, 100 frames end at 2 s.
  recorder_->Finish(frames_per_second_ ? Seconds(frames / *frames_per_second_) : SinceStart());
}

Seconds Recording::SinceStart() const {
  if (!start_)
    return Seconds(0);
  return base::Now() - *start_;
}

}  // namespace host::outputs
