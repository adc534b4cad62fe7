// Colours as a terminal of 256 or 16 colours shows them, and the pens that show a picture's
// colours there by ordered dithering.
#pragma once

#include <cstdint>

#include "platform/base/palette.h"

namespace host::terminal {

using base::Rgb8;

// The colour an entry of 16..255 stands for: the 6x6x6 cube (16..231), the grey ramp (232..255).
Rgb8 Xterm256Colour(uint8_t index);
// The colour a pen of 0..15 stands for, as xterm shows it.
Rgb8 Xterm16Colour(uint8_t pen);

// The pens that show a picture's colours in 256 or 16 colours by ordered dithering: each of red,
// green and blue goes to the level above or below it, the one above where the share of the way
// to it passes the threshold of the place in a 4x4 pattern. One threshold for all three at a
// place keeps the pen between the colour's neighbours; over the pattern each level's mean is the
// colour's, so gradients stay smooth. In 256 colours the levels are the cube's (never the grey
// ramp, nor the first 16, which follow the user's colour theme), and a grey between black and
// white is shown only where the picture has one; in 16 colours each level is off or full, and the
// pen the bright one of the eight it names (black for none).
//
// Done here on the half cells rather than by chafa's canvas, which dithers too (ordered or
// diffused): working on 8x8 pixels a cell it costs several times a picture's whole share of the
// processor, and its nearest match among 240 colours takes the grey ramp for the effects' dark
// browns, a grey they never have.
//
// Ordered rather than diffused: the pattern belongs to the place, not to what was drawn before
// it, so where the picture changes little its cells stay as they were (nearly all of flow32's
// slow gradients from one frame to the next, where an error diffused across the picture changes
// about a third of them, shimmering and costing the terminal bytes).
class PenDither {
 public:
  enum class Pens { Cube256, Basic16 };
  explicit PenDither(Pens pens) : pens_(pens) {}

  // The pen for `colour` at cell column `x` and half row `y`.
  uint8_t Pen(Rgb8 colour, int x, int y) const;

 private:
  Pens pens_;
};

}  // namespace host::terminal
