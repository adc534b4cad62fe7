// One frame: every slope code's kernel, from the source array into the destination array.
#pragma once

#include <cstdint>

namespace flow32 {

// Runs the kernel of `code` with the division sub-table for its neighbour count.
void RunSlopeCode(uint8_t code, const uint8_t* source, uint8_t* destination, uint8_t* screen);

// Runs every slope code, 0 to 255 in order, also those whose list is empty.
void RunFrame(const uint8_t* source, uint8_t* destination, uint8_t* screen);

}  // namespace flow32
