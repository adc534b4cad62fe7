// The nine averaging kernels, Kernel n for the slope codes with n set bits.
#pragma once

#include <cstdint>

namespace flow32 {

// Walks the list of `code` and gives each cell active_table[own + its n coded neighbours], read
// from `source`, writing the value to `destination` and `screen`.
using KernelFunction = void(uint8_t code, const uint8_t* active_table, const uint8_t* source,
                            uint8_t* destination, uint8_t* screen);

// Indexed by the number of set bits in the code.
extern KernelFunction* const Kernels[9];

}  // namespace flow32
