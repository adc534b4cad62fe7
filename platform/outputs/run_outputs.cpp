#include "platform/outputs/run_outputs.h"

#include <cstdio>
#include <stdexcept>

#include "platform/base/exit_codes.h"
#include "platform/outputs/signal_close.h"

namespace pc {

RunOutputs::RunOutputs(const Settings& settings, std::string program, bool shows_pictures)
    : program_(std::move(program)),
      captures_(program_, settings.capture_folder, settings.capture_frames),
      snapshots_(program_, settings.capture_folder.value_or("."), {}),
      report_path_(settings.report_path) {
  if (settings.record_path) {
    // With no display, every frame counted is recorded; otherwise what was shown, when it was.
    const std::optional<double> frame_rate =
        shows_pictures ? std::nullopt
                       : std::optional(settings.speed.value_or(HeadlessRecordingSpeed));
    recording_.emplace(*settings.record_path, frame_rate);
  }
}

void RunOutputs::Check(const Settings& settings, std::string_view program,
                       const OutputNames& names) {
  CheckOutputPaths(settings, program, names);
}

void RunOutputs::CloseAtSignal() {
  CloseRecordingAtSignal();
}

void RunOutputs::Poll(uint64_t frame, bool shown, const uint8_t* screen,
                      const DacPalette& palette) {
  if (captures_.WantsFrame(frame))
    captures_.CaptureFrame(frame, screen, palette);
  if (recording_)
    recording_->Poll(frame, shown, screen, palette);
}

void RunOutputs::PictureShown(const uint8_t* screen, const DacPalette& palette) {
  if (recording_)
    recording_->PictureShown(screen, palette);
}

void RunOutputs::TextModeSet(const uint8_t* screen, const DacPalette& palette) {
  captures_.CaptureLast(screen, palette);
}

std::string RunOutputs::Snapshot(uint64_t frame, const uint8_t* screen,
                                 const DacPalette& palette) const {
  return snapshots_.CaptureFrame(frame, screen, palette);
}

int RunOutputs::Finish(const uint8_t* screen, ExitReport report) {
  try {
    if (recording_)
      recording_->Finish(report.frames, screen, report.palette);
  } catch (const std::runtime_error& error) {
    Warn(error.what());
    report.exit_code = ExitOutputFailed;
  }
  recording_.reset();  // and with it what a recording that failed left
  if (const std::optional<std::string> warning = captures_.MissedFramesWarning(report.frames))
    Warn(*warning);
  if (report_path_) {
    try {
      WriteReport(*report_path_, report);
    } catch (const std::runtime_error& error) {
      Warn(error.what());
      report.exit_code = ExitOutputFailed;
    }
  }
  return report.exit_code;
}

void RunOutputs::Warn(const std::string& line) const {
  std::fprintf(stderr, "%s: %s\n", program_.c_str(), line.c_str());
}

}  // namespace pc
