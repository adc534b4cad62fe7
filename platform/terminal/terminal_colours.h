// Colours as a terminal of 256 or 16 colours shows them, and the pens that show a picture's
// colours there by ordered dithering.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pc {

struct Rgb8 {
  uint8_t red, green, blue;
  bool operator==(const Rgb8&) const = default;
};

// The colour an entry of 16..255 stands for: the 6x6x6 cube (16..231), the grey ramp (232..255).
Rgb8 Xterm256Colour(uint8_t index);
// The colour a pen of 0..15 stands for, as xterm shows it.
Rgb8 Xterm16Colour(uint8_t pen);

// Each colour is shown as a plan of 16 pens whose mean comes nearest it, each chosen in turn
// to bring the plan's mean closest to the colour, and the threshold of a place in a 4x4 ordered
// (Bayer) pattern picks one of them, darker pens for lower thresholds; so over a few cells the
// mean is the colour, gradients stay smooth, and a colour is only ever mixed from the pens
// around it. In 256 colours the pens are the corners of the cube's cell around the colour,
// never the grey ramp (nor the first 16, which follow the user's colour theme): a grey is shown
// only where the picture is grey. In 16 colours the pens are those 16.
//
// Ordered rather than diffused: the pattern belongs to the place, not to what was drawn before
// it, so a part of the picture that stands still keeps its cells (and costs the terminal
// nothing), and a moving one does not crawl with the error carried in from elsewhere.
class PenDither {
 public:
  enum class Pens { Cube256, Basic16 };
  explicit PenDither(Pens pens);

  // The pen for `colour` at cell column `x` and half row `y`.
  uint8_t Pen(Rgb8 colour, int x, int y);

  static constexpr int PlanPens = 16;

 private:
  using Plan = std::array<uint8_t, PlanPens>;
  Plan MakePlan(Rgb8 colour) const;

  Pens pens_;
  // The plan for each colour in 6-bit levels (as the DAC holds them), made when first needed:
  // its number in plans_, or none yet.
  std::vector<uint16_t> plan_of_;
  std::vector<Plan> plans_;
};

}  // namespace pc
