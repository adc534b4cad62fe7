// What a run leaves behind: the captures of chosen frames and of the switch to text mode, the
// snapshots asked for by a key (F12), the recording, the frame hashes and the report. Written in
// the places the run's plan found, fed at each poll and at the text mode, and closed at exit or, by
// a second stop signal, at once.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/palette.h"
#include "platform/outputs/captures.h"
#include "platform/outputs/exit_report.h"
#include "platform/outputs/frame_hashes.h"
#include "platform/outputs/output_places.h"
#include "platform/outputs/progress.h"
#include "platform/outputs/recording.h"
#include "platform/settings/settings.h"

namespace host::outputs {

class RunOutputs {
 public:
  // Outputs that write nothing (a machine that no program has started).
  RunOutputs() = default;
  // The outputs the settings ask for, in `places`. Opens the recording; throws
  // std::runtime_error with the one line when it cannot. `shows_pictures`: the back end shows
  // pictures, and the recording holds those it showed.
  RunOutputs(const settings::Settings& settings, const OutputPlaces& places, std::string program,
             bool shows_pictures);
  // For the handler of a second stop signal: what can be kept of the recording is kept, at once,
  // and the progress line cleared. Async-signal-safe.
  static void CloseAtSignal();

  // At every keyboard poll, after frame `frame` was counted; `shown` when the back end put it on
  // the display. Throws std::runtime_error with the one line when a capture cannot be written.
  void Poll(uint64_t frame, bool shown, const uint8_t* screen, const base::DacPalette& palette);
  // The back end put the Screen on the display between polls.
  void PictureShown(const uint8_t* screen, const base::DacPalette& palette);
  // Mode 03h is about to be set. Throws as Poll does.
  void TextModeSet(const uint8_t* screen, const base::DacPalette& palette);
  // F12: returns the file written; throws std::runtime_error with the reason.
  std::string Snapshot(uint64_t frame, const uint8_t* screen, const base::DacPalette& palette);
  // Before the machine says a line on standard error: the progress line makes way.
  void MakeWayForALine();
  // At exit, with the Screen as it stands and what the report says: closes the recording and the
  // frame hashes, warns
  // of captures never reached and writes the report, each failure said on standard error. Returns
  // the exit code: the report's, or ExitOutputFailed when something could not be written.
  int Finish(const uint8_t* screen, ExitReport report);

 private:
  void Warn(const std::string& line);

  std::string program_ = "pc";
  Captures captures_;
  Captures snapshots_;  // into FLOW_CAPTURE or the current folder
  std::optional<Recording> recording_;
  std::unique_ptr<FrameHashes> hashes_;  // of an OutputFile, which stays where it is
  std::optional<OutputPlace> report_;
  std::optional<std::string> record_path_;
  std::optional<std::string> hashes_path_;
  Progress progress_;
  std::vector<std::string> written_;  // the captures, for the line at the end
};

}  // namespace host::outputs
