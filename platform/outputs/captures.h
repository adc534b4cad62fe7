// FLOW_CAPTURE: PNG files of chosen frames and of the Screen at the switch to text mode.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/palette.h"
#include "platform/outputs/output_place.h"
#include "platform/settings/settings.h"

namespace host::outputs {

// The name of the capture of `program` named `suffix` (a frame number or "last") in its folder.
std::string CaptureName(std::string_view program, const std::string& suffix);
// Whether `name` is one that a capture of `program` could have, whatever its frame.
bool IsCaptureName(std::string_view program, std::string_view name);

class Captures {
 public:
  Captures() = default;
  // Into `folder`, open, which `folder_path` names in messages; never into a file of `others`.
  Captures(std::string program, std::shared_ptr<const OutputFolder> folder, std::string folder_path,
           settings::CaptureFrames frames, std::vector<OutputPlace> others);

  bool WantsFrame(uint64_t frame) const { return folder_ && frames_.numbers.contains(frame); }
  // Returns the file written; throws std::runtime_error when it cannot be written.
  std::string CaptureFrame(uint64_t frame, const uint8_t* screen, const base::DacPalette& palette);
  // The `last` capture, once: at the first switch to text mode. Returns the file written, if any.
  std::optional<std::string> CaptureLast(const uint8_t* screen, const base::DacPalette& palette);
  // The warning for the frames asked for that a run of `frames_counted` frames never reached, and
  // for `last` when it was asked for and never taken.
  std::optional<std::string> MissedFramesWarning(uint64_t frames_counted) const;

 private:
  std::string Write(const std::string& suffix, const uint8_t* screen,
                    const base::DacPalette& palette);

  std::string program_;
  std::shared_ptr<const OutputFolder> folder_;
  std::string folder_path_;
  settings::CaptureFrames frames_;
  std::vector<OutputPlace> others_;
  bool last_taken_ = false;
  // The frame whose capture failed, which ended the run, and why in a few words.
  std::optional<uint64_t> failed_frame_;
  std::string failure_;
};

}  // namespace host::outputs
