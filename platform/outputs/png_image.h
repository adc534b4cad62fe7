// The Screen as an 8-bit indexed PNG: the pixels are the Screen bytes, the palette the DAC's.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/palette.h"

namespace pc {

// Throws std::runtime_error naming the file and the reason when it cannot be written.
void WriteIndexedPng(const std::string& path, const uint8_t* screen, const DacPalette& palette);

}  // namespace pc
