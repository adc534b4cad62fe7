// Videos as a module: FFmpeg's libraries are loaded only by a run that records a video.
#include <cstdint>

extern "C" {
#include <libavutil/avutil.h>
}

#include "platform/base/module.h"
#include "platform/outputs/output_modules.h"

FLOW_MODULE_NOTE("video");

extern "C" const void* flow_module() {
  static constexpr pc::VideoModule entry{
      [](const std::string& path, pc::VideoFormat format) -> std::unique_ptr<pc::Recorder> {
        return std::make_unique<pc::VideoRecorder>(path, format);
      },
      [] { return std::string("FFmpeg ") + av_version_info(); }};
  return &entry;
}
