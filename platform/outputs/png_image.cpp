#include "platform/outputs/png_image.h"

#include "platform/modules/module.h"
#include "platform/outputs/private/output_modules.h"

namespace host::outputs {

// Through the PNG module, which a missing one ends with its line like any write that fails.
void WriteIndexedPng(OutputFile& file, const uint8_t* screen, const base::DacPalette& palette) {
  modules::ModuleEntry<PngModule>("png").write(file, screen, palette);
}

}  // namespace host::outputs
