// The Screen as an 8-bit indexed PNG: the pixels are the Screen bytes, the palette the DAC's.
#pragma once

#include <cstdint>

#include "platform/base/palette.h"
#include "platform/outputs/output_file.h"

namespace host::outputs {

// Writes the image into `file` and commits it. Throws std::runtime_error naming the file and the
// reason when it cannot be written (OutputWriteFailed when the system refused a write).
void WriteIndexedPng(OutputFile& file, const uint8_t* screen, const base::DacPalette& palette);

}  // namespace host::outputs
