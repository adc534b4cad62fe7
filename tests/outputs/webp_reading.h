// Reading an animated WebP back with libwebp's animation decoder, which composes each frame as a
// player shows it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace flowtest {

using WebpColour = std::array<uint8_t, 3>;

struct DecodedWebp {
  int width = 0, height = 0;
  int loop_count = -1;      // 0: again and again
  bool opaque = true;       // every pixel of every frame shown
  std::vector<int> end_ms;  // when each frame gives way to the next, since the start
  std::map<int, std::vector<WebpColour>> samples;  // of the frames asked for (from 1)
};

// Throws std::runtime_error when the file is not a readable animated WebP.
DecodedWebp ReadWebp(const std::string& path, const std::set<int>& sample);

}  // namespace flowtest
