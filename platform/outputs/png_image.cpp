#include "platform/outputs/png_image.h"

#include "platform/base/module.h"
#include "platform/outputs/output_modules.h"

namespace pc {

// Through the PNG module, which a missing one ends with its line like any write that fails.
void WriteIndexedPng(OutputFile& file, const uint8_t* screen, const DacPalette& palette) {
  ModuleEntry<PngModule>("png").write(file, screen, palette);
}

}  // namespace pc
