// The file outputs of a build without the PNG, GIF, JSON, video and hash libraries (the browser's):
// each one refuses with the reason, as a write that fails would.
#include <stdexcept>

#include "platform/base/quoted.h"
#include "platform/outputs/frame_hashes.h"
#include "platform/outputs/library_versions.h"
#include "platform/outputs/png_image.h"
#include "platform/outputs/private/report.h"

namespace host::outputs {

namespace {

[[noreturn]] void Refuse(const std::string& path, const char* kind) {
  throw std::runtime_error("cannot write " + base::Quoted(path) + ": this build has no " + kind +
                           " writer");
}

}  // namespace

void WriteIndexedPng(OutputFile& file, const uint8_t*, const base::DacPalette&) {
  throw std::runtime_error(file.Error("this build has no PNG writer"));
}

Sha256Hex LoadSha256Hex() {
  throw std::runtime_error("this build has no SHA-256");
}

void WriteReport(const OutputPlace& place, const ExitReport&) {
  Refuse(place.path, "JSON");
}

std::string OutputLibraryVersions() {
  return "no file output libraries";
}

}  // namespace host::outputs
