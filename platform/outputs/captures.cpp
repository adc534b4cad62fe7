#include "platform/outputs/captures.h"

#include "platform/outputs/png_image.h"

namespace pc {

Captures::Captures(std::string program, std::optional<std::string> folder, CaptureFrames frames)
    : program_(std::move(program)), folder_(std::move(folder)), frames_(std::move(frames)) {}

std::string Captures::CaptureFrame(uint64_t frame, const uint8_t* screen,
                                   const DacPalette& palette) const {
  return Write(std::to_string(frame), screen, palette);
}

void Captures::CaptureLast(const uint8_t* screen, const DacPalette& palette) {
  if (!folder_ || !frames_.last || last_taken_)
    return;
  last_taken_ = true;
  Write("last", screen, palette);
}

std::string Captures::Write(const std::string& suffix, const uint8_t* screen,
                            const DacPalette& palette) const {
  std::string path = *folder_ + "/" + program_ + "-" + suffix + ".png";
  WriteIndexedPng(path, screen, palette);
  return path;
}

}  // namespace pc
