#include "platform/terminal/terminal_colours.h"

#include <algorithm>
#include <array>

namespace host::terminal {

namespace {

constexpr int CubeFirst = 16;
constexpr int CubeSide = 6;
constexpr int GreyFirst = 232;
constexpr std::array<uint8_t, CubeSide> CubeLevels = {0, 95, 135, 175, 215, 255};
constexpr int BasicPens = 16;

constexpr std::array<Rgb8, BasicPens> XtermBasic = {{{0, 0, 0},
                                                     {205, 0, 0},
                                                     {0, 205, 0},
                                                     {205, 205, 0},
                                                     {0, 0, 238},
                                                     {205, 0, 205},
                                                     {0, 205, 205},
                                                     {229, 229, 229},
                                                     {127, 127, 127},
                                                     {255, 0, 0},
                                                     {0, 255, 0},
                                                     {255, 255, 0},
                                                     {92, 92, 255},
                                                     {255, 0, 255},
                                                     {0, 255, 255},
                                                     {255, 255, 255}}};

// Each row and each column of the pattern holds one threshold of each quarter, so that a colour
// that changes from column to column (or row to row) still gets its share of every quarter.
constexpr int PatternSide = 4;
constexpr int PatternLevels = PatternSide * PatternSide;
constexpr std::array<std::array<int, PatternSide>, PatternSide> Pattern = {
    {{0, 9, 6, 15}, {13, 4, 11, 2}, {7, 14, 1, 8}, {10, 3, 12, 5}}};

// Chroma (largest level minus smallest) from which a colour reads as a colour, not a grey.
constexpr int ClearChroma = 24;

// The bright pens by the levels they have full: red 1, green 2, blue 4.
constexpr std::array<uint8_t, 8> BrightPens = {0, 9, 10, 11, 12, 13, 14, 15};

// The cube's step at or below `level`.
int CubeStepBelow(int level) {
  int step = 0;
  while (step + 1 < CubeSide && CubeLevels[step + 1] <= level)
    ++step;
  return step;
}

}  // namespace

Rgb8 Xterm256Colour(uint8_t index) {
  if (index >= GreyFirst) {
    const auto level = static_cast<uint8_t>(8 + 10 * (index - GreyFirst));
    return {level, level, level};
  }
  if (index < CubeFirst)
    return Xterm16Colour(index);
  const int cube = index - CubeFirst;
  return {CubeLevels[cube / (CubeSide * CubeSide)], CubeLevels[cube / CubeSide % CubeSide],
          CubeLevels[cube % CubeSide]};
}

Rgb8 Xterm16Colour(uint8_t pen) {
  return XtermBasic[pen % BasicPens];
}

uint8_t PenDither::Pen(Rgb8 colour, int x, int y) const {
  const int threshold = Pattern[y % PatternSide][x % PatternSide];
  // Up where share > (threshold + 1/2) / levels, for share = (level - low) / (high - low).
  const auto up = [&](int level, int low, int high) {
    return 2 * PatternLevels * (level - low) > (2 * threshold + 1) * (high - low);
  };
  const std::array<int, 3> levels = {colour.red, colour.green, colour.blue};
  if (pens_ == Pens::Basic16) {
    int full = 0;
    for (int i = 0; i < 3; ++i)
      full |= up(levels[i], 0, 255) ? 1 << i : 0;
    return BrightPens[full];
  }
  std::array<int, 3> steps;
  std::array<int, 3> margins;  // how far each level's share was from the threshold
  for (int i = 0; i < 3; ++i) {
    steps[i] = CubeStepBelow(levels[i]);
    if (steps[i] + 1 == CubeSide) {
      margins[i] = INT32_MAX;
      continue;
    }
    const int low = CubeLevels[steps[i]], high = CubeLevels[steps[i] + 1];
    const int beyond = 2 * PatternLevels * (levels[i] - low) - (2 * threshold + 1) * (high - low);
    margins[i] = std::abs(beyond) * (CubeLevels[1] - CubeLevels[0]) / (high - low);
    if (beyond > 0)
      ++steps[i];
  }
  // A colour with clear chroma is never shown as a grey between black and white (the ends every
  // colour runs to): where all three levels land on one such step, the one that got there by
  // the least goes the other way.
  const int most = std::max({levels[0], levels[1], levels[2]});
  const int least = std::min({levels[0], levels[1], levels[2]});
  const bool grey = steps[0] == steps[1] && steps[1] == steps[2];
  if (most - least >= ClearChroma && grey && steps[0] > 0 && steps[0] + 1 < CubeSide) {
    const auto nearest = std::min_element(margins.begin(), margins.end()) - margins.begin();
    const int from = CubeStepBelow(levels[nearest]);
    steps[nearest] = steps[nearest] == from ? from + 1 : from;
  }
  return static_cast<uint8_t>(CubeFirst + steps[0] * CubeSide * CubeSide + steps[1] * CubeSide +
                              steps[2]);
}

}  // namespace host::terminal
