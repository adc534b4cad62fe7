// The file outputs of a build without the PNG, GIF and JSON libraries (the browser's): each one
// refuses with the reason, as a write that fails would.
#include <stdexcept>

#include "platform/outputs/gif_recorder.h"
#include "platform/outputs/library_versions.h"
#include "platform/outputs/png_image.h"
#include "platform/outputs/report.h"

namespace pc {

namespace {

[[noreturn]] void Refuse(const std::string& path, const char* kind) {
  throw std::runtime_error("cannot write " + path + ": this build has no " + kind + " writer");
}

}  // namespace

void WriteIndexedPng(const std::string& path, const uint8_t*, const DacPalette&) {
  Refuse(path, "PNG");
}

void WriteReport(const std::string& path, const ExitReport&) {
  Refuse(path, "JSON");
}

GifRecorder::GifRecorder(std::string path) : file_(std::move(path)) {
  Refuse(file_.path(), "GIF");
}

GifRecorder::~GifRecorder() = default;

Recording::Recording(std::string path, std::optional<double> frames_per_second)
    : gif_(std::move(path)), frames_per_second_(frames_per_second) {}

void Recording::Poll(uint64_t, bool, const uint8_t*, const DacPalette&) {}

void Recording::Finish(uint64_t, const uint8_t*, const DacPalette&) {}

void CloseRecordingAtSignal() {}

std::string OutputLibraryVersions() {
  return "no file output libraries";
}

}  // namespace pc
