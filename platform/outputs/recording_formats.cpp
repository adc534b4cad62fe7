// The recording formats of this build. A new format is a writer of its own and one row here.
#include "platform/outputs/recording_formats.h"

#ifndef __EMSCRIPTEN__
#include "platform/modules/module.h"
#include "platform/outputs/private/output_modules.h"
#endif

namespace host::outputs {

namespace {

#ifdef __EMSCRIPTEN__
// The browser has no GIF or video library and the page asks for no files.
constexpr std::span<const RecordingFormat> Rows;
#else
// Each writer is a module, loaded when a run records in its format.
constexpr RecordingFormat Rows[] = {
    {.ending = ".gif",
     .kind = "animated GIF, at most 50 pictures a second",
     .open =
         [](OutputPlace place, settings::RecordSize size) {
           return modules::ModuleEntry<GifModule>("gif").open(place, size);
         }},
    {.ending = ".webp",
     .kind = "animated WebP, lossless, every frame",
     .open =
         [](OutputPlace place, settings::RecordSize size) {
           return modules::ModuleEntry<WebpModule>("webp").open(place, size);
         }},
    {.ending = ".mp4",
     .kind = "H.264",
     .open =
         [](OutputPlace place, settings::RecordSize size) {
           return modules::ModuleEntry<VideoModule>("video").open(place, VideoFormat::Mp4, size);
         }},
    {.ending = ".webm",
     .kind = "VP9",
     .open =
         [](OutputPlace place, settings::RecordSize size) {
           return modules::ModuleEntry<VideoModule>("video").open(place, VideoFormat::WebM, size);
         }},
};
#endif

}  // namespace

std::span<const RecordingFormat> RecordingFormats() {
  return Rows;
}

const RecordingFormat* RecordingFormatOf(std::string_view path) {
  for (const RecordingFormat& format : RecordingFormats()) {
    if (path.ends_with(format.ending))
      return &format;
  }
  return nullptr;
}

std::string RecordingEndings() {
  const std::span<const RecordingFormat> formats = RecordingFormats();
  std::string text;
  for (std::size_t i = 0; i < formats.size(); ++i) {
    text += i == 0 ? "" : (i + 1 == formats.size() ? " or " : ", ");
    text += formats[i].ending;
  }
  return text;
}

}  // namespace host::outputs
