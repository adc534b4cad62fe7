// WebP recordings as a module: libwebp is loaded only by a run that records a WebP.
#include <webp/encode.h>

#include "platform/modules/module.h"
#include "platform/outputs/private/output_modules.h"
#include "platform/outputs/webp_recorder.h"

FLOW_MODULE_NOTE("webp");

extern "C" const void* flow_module() {
  static constexpr host::outputs::WebpModule entry{
      [](host::outputs::OutputPlace place,
         host::settings::RecordSize size) -> std::unique_ptr<host::outputs::Recorder> {
        return std::make_unique<host::outputs::WebpRecorder>(std::move(place), size);
      },
      [] {
        const int version = WebPGetEncoderVersion();  // 0xMMmmpp
        return "libwebp " + std::to_string(version >> 16) + "." +
               std::to_string(version >> 8 & 0xFF) + "." + std::to_string(version & 0xFF);
      }};
  return &entry;
}
