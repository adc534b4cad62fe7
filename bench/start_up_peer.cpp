// The start-up benchmark's peer: a C++ program that links only the C++ library and libpng, and
// does what a one-frame run does with them here: a Screen filled, a string made, no file written.
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

int main() {
  std::vector<uint8_t> screen(320 * 200);
  for (std::size_t i = 0; i < screen.size(); ++i)
    screen[i] = static_cast<uint8_t>(i * 7);
  const std::string version = std::string("libpng ") + png_get_libpng_ver(nullptr);
  return version.size() > 7 && screen[1] == 7 ? 0 : 1;
}
