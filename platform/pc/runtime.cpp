/*
 * Serves memory and random numbers from the installed board's devices, so a board must be
 * installed before either is asked for; the maths goes straight to the C++ library.
 */
#include "platform/pc/runtime.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdio>

#include "platform/pc/board.h"

namespace pc::runtime {

namespace {

// The failing call's place in the program image, written as segment:offset of its linear
// offset from the start of the image.
void ReportRuntimeError(int code, const void* call_address) {
  Dl_info image{};
  uintptr_t linear = reinterpret_cast<uintptr_t>(call_address);
  if (dladdr(call_address, &image) != 0) {
    // Counting from the image's load address keeps the place the same wherever the image is
    // loaded; offset 0x12345 prints as 0001:2345. If dladdr finds no image, the raw address is
    // used.
    linear -= reinterpret_cast<uintptr_t>(image.dli_fbase);
  }
  std::printf("Runtime error %03d at %04X:%04X.\r\n", code,
              static_cast<unsigned>(linear >> 16 & 0xFFFF), static_cast<unsigned>(linear & 0xFFFF));
}

}  // namespace

void* GetMem(std::size_t bytes) {
  void* block = InstalledBoard().devices().dos.Allocate(bytes);
  if (block == nullptr) {
    // The return address is taken in GetMem itself, so the report names its caller.
    ReportRuntimeError(HeapOverflowError,
                       __builtin_extract_return_addr(__builtin_return_address(0)));
    InstalledBoard().Exit(HeapOverflowError);
  }
  return block;
}

uint16_t Random(uint16_t range) {
  return InstalledBoard().devices().random.Next(range);
}

int32_t Round(long double value) {
  // lrint follows the current rounding mode; under the default, 2.5 gives 2 and 3.5 gives 4.
  return static_cast<int32_t>(std::lrint(value));
}

long double Sqrt(long double value) {
  return std::sqrt(value);
}
long double Sin(long double radians) {
  return std::sin(radians);
}
long double Cos(long double radians) {
  return std::cos(radians);
}

}  // namespace pc::runtime
