// flow16's run-time library: DOS memory, the random generator, rounding and the maths routines.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc::runtime {

// The run-time error, and the exit code, of a request for memory that cannot be met.
inline constexpr int HeapOverflowError = 203;

// Memory from what DOS grants the program, rounded up to a multiple of 8 and never freed.
// A request that cannot be met ends the program with run-time error HeapOverflowError.
void* GetMem(std::size_t bytes);

// One generator for the whole program, state 0 at start: a value in 0..range-1 (0 for range 0).
uint16_t Random(uint16_t range);

// To the nearest integer, halves to the even neighbour.
int32_t Round(long double value);

long double Sqrt(long double value);
long double Sin(long double radians);
long double Cos(long double radians);

}  // namespace pc::runtime
