// Colours as a terminal of 256 or 16 colours shows them, and the pens that show a picture's
// colours there by ordered dithering.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/base/palette.h"

namespace host::terminal {

using base::Rgb8;

// The colour an entry of 16..255 stands for: the 6x6x6 cube (16..231), the grey ramp (232..255).
Rgb8 Xterm256Colour(uint8_t index);
// The colour a pen of 0..15 stands for, as xterm shows it.
Rgb8 Xterm16Colour(uint8_t pen);

// A colour in CIELAB (D65 white), where distances follow how different colours look.
struct Lab {
  double lightness, a, b;
};
Lab LabOf(Rgb8 colour);
// How different two colours look, by CIEDE2000: about 1 where a person just tells them apart
// side by side, 2 to 10 for a difference seen at a glance.
double Ciede2000(const Lab& one, const Lab& other);

// A palette's own path through the colours: its 256 in order and the straight line between each
// and the next, as the effects' black, red, yellow and white run.
class PalettePath {
 public:
  explicit PalettePath(const base::Rgb8Palette& colours);
  // The CIEDE2000 distance from `colour` to the nearest point of the path.
  double DistanceTo(Rgb8 colour) const;

 private:
  std::vector<Lab> points_;  // along the path, a quarter of each step apart
};

// How far a pen may look from the palette's path: about half the distance between two of the
// cube's neighbouring levels, so that the cube's pens along the path are taken, and its olive
// browns ((95,95,0), 35 away from the effects' path) and its reds past the path are not.
constexpr double PenPathDistance = 6.5;

// The pens that show a picture's colours in 256 or 16 colours by ordered dithering, all on or
// beside the palette's path: only the terminal's pens within PenPathDistance of it, and no grey
// between black and white (a theme's, never the effects'). A colour is shown by two of those pens
// a few apart along the path, the two whose mix comes nearest it (its light most of all), the
// brighter one where the share of the way to it passes the threshold of the place in a 4x4
// pattern: over the pattern the colour's light and near its levels, in the path's hues, also
// where a half mixes the picture's colours into one the palette never has (black with yellow at
// the edges is olive). In 256 colours the pens are the cube's (never the grey ramp, nor the first
// 16, which follow the user's colour theme); in 16, xterm's own colours: black, red and white.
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
  // With the pens of an all-black palette until Follow is given another.
  explicit PenDither(Pens pens);

  // The palette's colours in 8-bit levels; the pens are chosen again when they changed.
  void Follow(const base::Rgb8Palette& colours);

  // The pen for `colour` at cell column `x` and half row `y`.
  uint8_t Pen(Rgb8 colour, int x, int y) const;
  // The colour the terminal shows for `pen`.
  Rgb8 Shown(uint8_t pen) const;

 private:
  struct PathPen {
    Rgb8 colour;
    uint8_t pen;
  };
  // Two pens and the share of the way from the first to the second that shows a colour.
  struct Mix {
    uint8_t darker, brighter;
    float share;
  };
  struct KeptMix {
    uint32_t key = UINT32_MAX;  // the colour's levels, red highest; none yet
    Mix mix;
  };
  static constexpr int KeptMixBits = 14;

  void ChoosePens();
  Mix MixFor(Rgb8 colour) const;

  Pens pens_;
  base::Rgb8Palette followed_{};
  std::vector<PathPen> path_pens_;     // by light, darkest first
  mutable std::vector<KeptMix> kept_;  // by a hash of the colour
};

}  // namespace host::terminal
