// Videos as a module: FFmpeg's libraries are loaded only by a run that records a video.
#include <cstdint>

extern "C" {
#include <libavutil/avutil.h>
}

#include "platform/modules/module.h"
#include "platform/outputs/private/output_modules.h"

FLOW_MODULE_NOTE("video");

extern "C" const void* flow_module() {
  static constexpr host::outputs::VideoModule entry{
      [](host::outputs::OutputPlace place, host::outputs::VideoFormat format,
         host::settings::RecordSize size) -> std::unique_ptr<host::outputs::Recorder> {
        return std::make_unique<host::outputs::VideoRecorder>(std::move(place), format, size);
      },
      [] { return std::string("FFmpeg ") + av_version_info(); }};
  return &entry;
}
