// GIF recordings as a module: giflib is loaded only by a run that records a GIF.
#include <gif_lib.h>

#include "platform/modules/module.h"
#include "platform/outputs/gif_recorder.h"
#include "platform/outputs/private/output_modules.h"

FLOW_MODULE_NOTE("gif");

extern "C" const void* flow_module() {
  static constexpr host::outputs::GifModule entry{
      [](host::outputs::OutputPlace place,
         host::settings::RecordSize size) -> std::unique_ptr<host::outputs::Recorder> {
        return std::make_unique<host::outputs::GifRecorder>(std::move(place), size);
      },
      [] {
        return "giflib " + std::to_string(GIFLIB_MAJOR) + "." + std::to_string(GIFLIB_MINOR) + "." +
               std::to_string(GIFLIB_RELEASE);
      }};
  return &entry;
}
