/*
 * Writes screens as PNG files and words the warning for requested frames that a run ended before
 * reaching. Both capture calls go through Write, which builds the path and returns it once the PNG
 * is written. CaptureFrame checks nothing itself, so WantsFrame must hold first: Write
 * dereferences the folder.
 */
#include "platform/outputs/captures.h"

#include "platform/base/quoted.h"
#include "platform/outputs/png_image.h"

namespace pc {

Captures::Captures(std::string program, std::optional<std::string> folder, CaptureFrames frames)
    : program_(std::move(program)), folder_(std::move(folder)), frames_(std::move(frames)) {}

std::string Captures::CaptureFrame(uint64_t frame, const uint8_t* screen,
                                   const DacPalette& palette) const {
  return Write(std::to_string(frame), screen, palette);
}

std::optional<std::string> Captures::CaptureLast(const uint8_t* screen, const DacPalette& palette) {
  if (!folder_ || !frames_.last || last_taken_)
    return std::nullopt;
  // Set before the write, so that a write that throws is not tried again at a later switch.
  last_taken_ = true;
  return Write("last", screen, palette);
}

std::optional<std::string> Captures::MissedFramesWarning(uint64_t frames_counted) const {
  if (!folder_)
    return std::nullopt;
  // The list only as far as a line shows it.
  std::string missed;
  std::size_t count = 0;
  // Starts past the last frame counted: with 5, 10 and 20 asked for and a run of 10 frames, only
  // 20 is listed.
  for (auto frame = frames_.numbers.upper_bound(frames_counted); frame != frames_.numbers.end();
       ++frame, ++count) {
    if (missed.size() <= MaxShownCharacters)
      missed += (missed.empty() ? "" : ", ") + std::to_string(*frame);
  }
  if (count == 0)
    return std::nullopt;
  const std::string how_many = count > 2 ? std::to_string(count) + " frames (" : "";
  // One frame gives "frame 20 was", two give "frames 20, 30 were", three give "3 frames (20, 30,
  // 40) were".
  return std::string(count == 1 ? "warning: frame " : "warning: ") +
         (count == 2 ? "frames " : how_many) + Escaped(missed) + (count > 2 ? ")" : "") +
         (count == 1 ? " was" : " were") + " not captured: the run ended after " +
         std::to_string(frames_counted) + " frames";
}

std::string CapturePath(const std::string& folder, std::string_view program,
                        const std::string& suffix) {
  return folder + "/" + std::string(program) + "-" + suffix + ".png";
}

std::string Captures::Write(const std::string& suffix, const uint8_t* screen,
                            const DacPalette& palette) const {
  std::string path = CapturePath(*folder_, program_, suffix);
  WriteIndexedPng(path, screen, palette);
  return path;
}

}  // namespace pc
