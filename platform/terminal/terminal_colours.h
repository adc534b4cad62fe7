// Colours as a terminal of 256 colours shows them: the 6x6x6 cube (16..231) and the grey ramp
// (232..255). The first 16 follow the user's colour theme, so they are never chosen.
#pragma once

#include <cstdint>

namespace pc {

struct Rgb8 {
  uint8_t red, green, blue;
  bool operator==(const Rgb8&) const = default;
};

// The entry nearest `colour` that keeps its hue: each level rounds to the cube's nearest, so the
// order of red, green and blue stays, and a colour with clear chroma never becomes a grey.
uint8_t Xterm256Index(Rgb8 colour);
// The colour an entry of 16..255 stands for.
Rgb8 Xterm256Colour(uint8_t index);

}  // namespace pc
