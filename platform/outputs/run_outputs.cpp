/*
 * Fans each poll of a run out to the captures, recording, hashes and progress line, then closes
 * them in a fixed order at exit. The constructor makes the optional outputs that the places call
 * for, and later calls skip those that are absent. Names of captured files gather in written_
 * until Finish puts them before its own. A capture that fails during the run throws to the caller,
 * while a failure at exit becomes a warning and a changed exit code.
 */
#include "platform/outputs/run_outputs.h"

#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "platform/base/exit_codes.h"
#include "platform/outputs/private/report.h"
#include "platform/outputs/private/signal_close.h"

namespace host::outputs {

namespace {

// The files that a capture must never be.
std::vector<OutputPlace> FilesOf(const OutputPlaces& places) {
  std::vector<OutputPlace> files;
  for (const std::optional<OutputPlace>& file : {places.record, places.report, places.hashes}) {
    if (file)
      files.push_back(*file);
  }
  return files;
}

}  // namespace

// The parameter is moved from first, so captures_ and snapshots_ take the member program_, which
// must stay declared before them.
RunOutputs::RunOutputs(const settings::Settings& settings, const OutputPlaces& places,
                       std::string program, bool shows_pictures)
    : program_(std::move(program)),
      captures_(program_, places.captures, settings.capture_folder.value_or(""),
                settings.capture_frames, FilesOf(places)),
      snapshots_(program_, places.snapshots, settings.capture_folder.value_or("."), {},
                 FilesOf(places)),
      report_(places.report),
      record_path_(settings.record_path),
      hashes_path_(settings.hashes_path) {
  if (!shows_pictures) {
    const std::optional<uint64_t> last_frame =
        settings.keys.empty() ? std::nullopt : std::optional(settings.keys.back().frame);
    progress_ = Progress(program_, last_frame, settings.record_path, STDERR_FILENO);
  }
  // record_format is read unchecked here and record_path_ in Finish, so both must be set whenever
  // places.record is.
  if (places.record) {
    // With no display, every frame counted is recorded; otherwise what was shown, when it was.
    const std::optional<double> frame_rate =
        shows_pictures ? std::nullopt
                       : std::optional(settings.speed.value_or(HeadlessRecordingSpeed));
    recording_.emplace(*places.record_format, *places.record, frame_rate, settings.record_size);
  }
  if (places.hashes)
    hashes_ = std::make_unique<FrameHashes>(*places.hashes);
}

void RunOutputs::CloseAtSignal() {
  CloseFilesAtSignal();
  Progress::ClearAtSignal();
}

void RunOutputs::Poll(uint64_t frame, bool shown, const uint8_t* screen,
                      const base::DacPalette& palette) {
  // A capture that throws ends the poll here: the recording, hashes and progress line never get
  // this frame.
  if (captures_.WantsFrame(frame))
    written_.push_back(captures_.CaptureFrame(frame, screen, palette));
  if (recording_)
    recording_->Poll(frame, shown, screen, palette);
  if (hashes_)
    hashes_->Poll(frame, screen);
  progress_.Poll(frame, recording_ ? recording_->bytes_written() : std::nullopt);
}

void RunOutputs::PictureShown(const uint8_t* screen, const base::DacPalette& palette) {
  if (recording_)
    recording_->PictureShown(screen, palette);
}

void RunOutputs::TextModeSet(const uint8_t* screen, const base::DacPalette& palette) {
  if (std::optional<std::string> written = captures_.CaptureLast(screen, palette))
    written_.push_back(std::move(*written));
}

void RunOutputs::MakeWayForALine() {
  progress_.Clear();
}

// The name goes only to the caller, not into written_, so Finish does not list snapshots.
std::string RunOutputs::Snapshot(uint64_t frame, const uint8_t* screen,
                                 const base::DacPalette& palette) {
  return snapshots_.CaptureFrame(frame, screen, palette);
}

// Recording and hashes close before the report is written, each in its own try so that one failing
// does not stop the other. If the exit code was 0 and the recording fails, the report already
// carries ExitOutputFailed, which is also returned. A file is listed only once its own step has
// succeeded.
int RunOutputs::Finish(const uint8_t* screen, ExitReport report) {
  std::vector<std::string> written;
  try {
    if (recording_) {
      recording_->Finish(report.frames, screen, report.palette);
      written.push_back(*record_path_);
    }
  } catch (const std::runtime_error& error) {
    Warn(error.what());
    report.exit_code = base::ExitOutputFailed;
  }
  recording_.reset();  // and with it what a recording that failed left
  try {
    if (hashes_) {
      hashes_->Finish();
      written.push_back(*hashes_path_);
    }
  } catch (const std::runtime_error& error) {
    Warn(error.what());
    report.exit_code = base::ExitOutputFailed;
  }
  hashes_.reset();
  if (const std::optional<std::string> warning = captures_.MissedFramesWarning(report.frames))
    Warn(*warning);
  if (report_) {
    try {
      WriteReport(*report_, report);
      written.push_back(report_->path);
    } catch (const std::runtime_error& error) {
      Warn(error.what());
      // Only the returned code can still change, as writing the report is what failed.
      report.exit_code = base::ExitOutputFailed;
    }
  }
  // Captures come first: capture A, then recording B and report C, are listed as A, B, C.
  written.insert(written.begin(), written_.begin(), written_.end());
  progress_.End(written);
  return report.exit_code;
}

void RunOutputs::Warn(const std::string& line) {
  progress_.Clear();
  std::fprintf(stderr, "%s: %s\n", program_.c_str(), line.c_str());
}

}  // namespace host::outputs
