// PNG captures as a module: libpng is loaded only by a run that captures the Screen.
#include <png.h>

#include "platform/modules/module.h"
#include "platform/outputs/private/output_modules.h"

FLOW_MODULE_NOTE("png");

extern "C" const void* flow_module() {
  static constexpr host::outputs::PngModule entry{
      host::outputs::EncodeIndexedPng,
      [] { return std::string("libpng ") + png_get_libpng_ver(nullptr); }};
  return &entry;
}
