#include "platform/outputs/png_image.h"

#include "platform/base/module.h"
#include "platform/outputs/output_modules.h"

namespace pc {

// Through the PNG module, which a missing one ends with its line like any write that fails.
void WriteIndexedPng(const std::string& path, const uint8_t* screen, const DacPalette& palette) {
  ModuleEntry<PngModule>("png").write(path, screen, palette);
}

}  // namespace pc
