/*
 * Small helpers for recorders: the memory figure and wording for a failed allocation, and the text
 * of a picture's size.
 */
#include "platform/outputs/recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/base/screen.h"

namespace host::outputs {

// The first number in statm is the mapped size in pages, and strtod stops after it: 25000 pages of
// 4096 bytes give 102.4. A failed open or read leaves the text empty, which gives 0.
double MappedMegabytes() {
  char statm[64] = {};
  const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    if (read(fd, statm, sizeof statm - 1) < 0)
      statm[0] = '\0';
    close(fd);
  }
  return std::strtod(statm, nullptr) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

std::string MemoryRanOut(double mapped_megabytes, std::string_view held) {
  char megabytes[32];
  std::snprintf(megabytes, sizeof megabytes, "%.0f MB", mapped_megabytes);
  return "memory ran out with " + std::string(megabytes) + " in use; " + std::string(held);
}

std::string PictureSize(PixelBlock block) {
  return std::to_string(base::ScreenWidth * block.width) + "x" +
         std::to_string(base::ScreenHeight * block.height);
}

}  // namespace host::outputs
