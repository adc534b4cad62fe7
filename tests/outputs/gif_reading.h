// Reading a recording back with giflib, as a viewer would play it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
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
  int start_cs = 0;             // when it is shown, since the start
};

struct DecodedGif {
  int width = 0, height = 0;
  bool loops_forever = false;
  std::vector<GifFrame> frames;

  int TotalDelayCs() const;
  // The frame shown at `time_cs`; throws std::out_of_range past the end.
  const GifFrame& FrameAt(int time_cs) const;
  // How many pictures a viewer sees change: images that change nothing do not count.
  int DistinctPictures() const;
};

// What a viewer shows of palette indices under a palette of 8-bit levels.
std::vector<Colour> Shown(const std::vector<uint8_t>& indices, const std::vector<Colour>& palette);

// Which frames' pictures are kept, by when each is shown: all, but for a long recording.
using KeepPicture = std::function<bool(int start_cs, int delay_cs)>;

// Decodes with DGifSlurp; throws std::runtime_error when the file is not a readable GIF or an
// image asks to be cleared away after it is shown, which the recordings never do.
DecodedGif ReadGif(const std::string& path, const KeepPicture& keep = nullptr);

}  // namespace flowtest
