#include "platform/terminal/terminal_colours.h"

#include <algorithm>
#include <array>

namespace pc {

namespace {

constexpr int CubeFirst = 16;
constexpr int CubeSide = 6;
constexpr int GreyFirst = 232;
constexpr int Greys = 24;
constexpr std::array<uint8_t, CubeSide> CubeLevels = {0, 95, 135, 175, 215, 255};
// Chroma (largest level minus smallest) from which a colour is not shown as a grey; below it a
// colour reads as grey anyway, and the grey ramp's finer steps show it better than the cube.
constexpr int ClearChroma = 24;

// The cube's nearest step for each 8-bit level.
constexpr std::array<uint8_t, 256> NearestCubeStep = [] {
  const auto distance = [](int a, int b) { return a > b ? a - b : b - a; };
  std::array<uint8_t, 256> steps{};
  for (int level = 0; level < 256; ++level) {
    for (int step = 1; step < CubeSide; ++step) {
      if (distance(CubeLevels[step], level) < distance(CubeLevels[steps[level]], level))
        steps[level] = static_cast<uint8_t>(step);
    }
  }
  return steps;
}();

int SquaredDistance(Rgb8 a, Rgb8 b) {
  const auto square = [](int d) { return d * d; };
  return square(a.red - b.red) + square(a.green - b.green) + square(a.blue - b.blue);
}

}  // namespace

uint8_t Xterm256Index(Rgb8 colour) {
  const std::array<int, 3> levels = {colour.red, colour.green, colour.blue};
  const int most = std::max({levels[0], levels[1], levels[2]});
  const int least = std::min({levels[0], levels[1], levels[2]});
  std::array<int, 3> steps;
  for (int i = 0; i < 3; ++i)
    steps[i] = NearestCubeStep[levels[i]];

  const bool cube_grey = steps[0] == steps[1] && steps[1] == steps[2];
  if (most - least >= ClearChroma && cube_grey) {
    // Rounded to a grey: the levels above the middle go one step up (or, at the top, the others
    // one step down), so the colour keeps the hue its strongest levels give it.
    const bool raise = steps[0] < CubeSide - 1;
    for (int i = 0; i < 3; ++i) {
      const bool strong = 2 * levels[i] > most + least;
      if (strong == raise)
        steps[i] += raise ? 1 : -1;
    }
  }
  const auto cube = static_cast<uint8_t>(CubeFirst + steps[0] * CubeSide * CubeSide +
                                         steps[1] * CubeSide + steps[2]);
  if (most - least >= ClearChroma)
    return cube;
  const int grey_level = (levels[0] + levels[1] + levels[2]) / 3;
  const auto grey =
      static_cast<uint8_t>(GreyFirst + std::clamp((grey_level - 3) / 10, 0, Greys - 1));
  return SquaredDistance(colour, Xterm256Colour(grey)) <
                 SquaredDistance(colour, Xterm256Colour(cube))
             ? grey
             : cube;
}

Rgb8 Xterm256Colour(uint8_t index) {
  if (index >= GreyFirst) {
    const auto level = static_cast<uint8_t>(8 + 10 * (index - GreyFirst));
    return {level, level, level};
  }
  const int cube = index - CubeFirst;
  return {CubeLevels[cube / (CubeSide * CubeSide)], CubeLevels[cube / CubeSide % CubeSide],
          CubeLevels[cube % CubeSide]};
}

}  // namespace pc
