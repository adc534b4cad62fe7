// Reading a recording back with giflib, as a viewer would play it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace flowtest {

using Colour = std::array<uint8_t, 3>;

struct GifFrame {
  int left = 0, top = 0, width = 0, height = 0;  // the rectangle this image stores
  int delay_cs = 0;
  int transparent = -1;  // the index that leaves the picture as it was, if any
  bool local_colours = false;
  std::vector<Colour> colours;  // the table this image's pixels are looked up in
  std::vector<Colour> picture;  // the whole picture after this image, as a viewer shows it
};

struct DecodedGif {
  int width = 0, height = 0;
  bool loops_forever = false;
  std::vector<GifFrame> frames;

  int TotalDelayCs() const;
  // How many pictures a viewer sees change: images that change nothing do not count.
  int DistinctPictures() const;
};

// What a viewer shows of palette indices under a palette of 8-bit levels.
std::vector<Colour> Shown(const std::vector<uint8_t>& indices, const std::vector<Colour>& palette);

// Decodes with DGifSlurp; throws std::runtime_error when the file is not a readable GIF or an
// image asks to be cleared away after it is shown, which the recordings never do.
DecodedGif ReadGif(const std::string& path);

}  // namespace flowtest
