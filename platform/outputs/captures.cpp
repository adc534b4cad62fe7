/*
 * Writes chosen frames, and one picture named last, as PNG files in a folder, and words the
 * warning for those never taken. CaptureFrame and CaptureLast both go through Write, which names
 * the file, finds its place and refuses one that another output has. A failed frame and the
 * attempt at last are remembered, so MissedFramesWarning gives its full answer only once the run
 * is over.
 */
#include "platform/outputs/captures.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "platform/base/quoted.h"
#include "platform/outputs/output_file.h"
#include "platform/outputs/png_image.h"

namespace host::outputs {

Captures::Captures(std::string program, std::shared_ptr<const OutputFolder> folder,
                   std::string folder_path, settings::CaptureFrames frames,
                   std::vector<OutputPlace> others)
    : program_(std::move(program)),
      folder_(std::move(folder)),
      folder_path_(std::move(folder_path)),
      frames_(std::move(frames)),
      others_(std::move(others)) {}

std::string Captures::CaptureFrame(uint64_t frame, const uint8_t* screen,
                                   const base::DacPalette& palette) {
  // The frame and a short cause are kept for MissedFramesWarning, while the exception goes on to
  // the caller. The type that carries an errno is caught first, as only it can tell a full disk or
  // spent quota from other failures.
  try {
    return Write(std::to_string(frame), screen, palette);
  } catch (const OutputWriteFailed& error) {
    failed_frame_ = frame;
    failure_ = error.error() == ENOSPC || error.error() == EDQUOT ? "the disk was full"
                                                                  : "its capture failed";
    throw;
  } catch (const std::runtime_error&) {
    failed_frame_ = frame;
    failure_ = "its capture failed";
    throw;
  }
}

std::optional<std::string> Captures::CaptureLast(const uint8_t* screen,
                                                 const base::DacPalette& palette) {
  if (!folder_ || !frames_.last || last_taken_)
    return std::nullopt;
  // Set before the write, so that a failed attempt is neither repeated nor listed as never taken.
  last_taken_ = true;
  return Write("last", screen, palette);
}

std::optional<std::string> Captures::MissedFramesWarning(uint64_t frames_counted) const {
  if (!folder_)
    return std::nullopt;
  // The list only as far as a line shows it.
  std::string missed;
  std::size_t count = 0;
  // A frame whose capture failed, which ended the run, was said with the failure.
  for (auto frame = frames_.numbers.upper_bound(frames_counted); frame != frames_.numbers.end();
       ++frame, ++count) {
    // Past this length numbers are no longer added but still counted, so the total shown stays
    // exact.
    if (missed.size() <= base::MaxShownCharacters)
      missed += (missed.empty() ? "" : ", ") + std::to_string(*frame);
  }
  missed = base::Escaped(missed);
  // A run that never switched to text mode never took `last`: named after the list, always shown.
  if (frames_.last && !last_taken_) {
    missed += missed.empty() ? "last" : ", last";
    ++count;
  }
  if (count == 0)
    return std::nullopt;
  // Frames 20 and 30 missed after 10 give "warning: frames 20, 30 were not captured"; with last
  // missed too, "warning: 3 frames (20, 30, last) were not captured".
  const std::string how_many = count > 2 ? std::to_string(count) + " frames (" : "";
  return std::string(count == 1 ? "warning: frame " : "warning: ") +
         (count == 2 ? "frames " : how_many) + missed + (count > 2 ? ")" : "") +
         (count == 1 ? " was" : " were") + " not captured: the run ended " +
         (failed_frame_ ? "at frame " + std::to_string(*failed_frame_) + ", when " + failure_
                        : "after " + std::to_string(frames_counted) + " frames");
}

std::string CaptureName(std::string_view program, const std::string& suffix) {
  return std::string(program) + "-" + suffix + ".png";
}

bool IsCaptureName(std::string_view program, std::string_view name) {
  const std::string prefix = std::string(program) + "-";
  if (!name.starts_with(prefix) || !name.ends_with(".png"))
    return false;
  // The prefix ends in a dash, which ".png" lacks, so the two cannot overlap and the length cannot
  // drop below zero.
  const std::string_view frame = name.substr(prefix.size(), name.size() - prefix.size() - 4);
  return frame == "last" || (!frame.empty() && std::all_of(frame.begin(), frame.end(), [](char c) {
           return c >= '0' && c <= '9';
         }));
}

std::string Captures::Write(const std::string& suffix, const uint8_t* screen,
                            const base::DacPalette& palette) {
  const std::string name = CaptureName(program_, suffix);
  std::string path = folder_path_ + "/" + name;
  OutputPlace place;
  try {
    place = FindOutputPlace(name, path, folder_);
  } catch (const OutputRefused& why) {
    throw std::runtime_error(CannotWrite(path, why.what()));
  }
  // Compared before the OutputFile is made, so a clash throws before any of the picture is
  // written.
  for (const OutputPlace& other : others_) {
    if (place.SameFileAs(other))
      throw std::runtime_error(
          CannotWrite(path, "it is the file " + base::Quoted(other.path) + " names"));
  }
  OutputFile file(std::move(place));
  WriteIndexedPng(file, screen, palette);
  return path;
}

}  // namespace host::outputs
