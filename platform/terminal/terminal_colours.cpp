#include "platform/terminal/terminal_colours.h"

#include <algorithm>
#include <array>

namespace pc {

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

constexpr int BayerSide = 4;
constexpr std::array<std::array<int, BayerSide>, BayerSide> Bayer = {
    {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}}};
static_assert(BayerSide * BayerSide == PenDither::PlanPens);

constexpr int KeyBits = 6;           // per level: the DAC's own precision
constexpr uint16_t NoPlan = 0xFFFF;  // more plans than colours of the key cannot be

struct Levels {
  int red, green, blue;
};

Levels Of(Rgb8 c) {
  return {c.red, c.green, c.blue};
}

int Dot(Levels a, Levels b) {
  return a.red * b.red + a.green * b.green + a.blue * b.blue;
}

Levels Minus(Levels a, Levels b) {
  return {a.red - b.red, a.green - b.green, a.blue - b.blue};
}

Levels Plus(Levels a, Levels b) {
  return {a.red + b.red, a.green + b.green, a.blue + b.blue};
}

int Brightness(Rgb8 c) {
  return 3 * c.red + 4 * c.green + c.blue;
}

// The cube's level at or below `level`, and the one above it (the same at the top).
std::pair<int, int> CubeStepsAround(int level) {
  int step = 0;
  while (step + 1 < CubeSide && CubeLevels[step + 1] <= level)
    ++step;
  return {step, std::min(step + 1, CubeSide - 1)};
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

PenDither::PenDither(Pens pens) : pens_(pens), plan_of_(1 << (3 * KeyBits), NoPlan) {}

PenDither::Plan PenDither::MakePlan(Rgb8 colour) const {
  std::vector<uint8_t> candidates;
  if (pens_ == Pens::Basic16) {
    for (int pen = 0; pen < BasicPens; ++pen)
      candidates.push_back(static_cast<uint8_t>(pen));
  } else {
    const auto [red_low, red_high] = CubeStepsAround(colour.red);
    const auto [green_low, green_high] = CubeStepsAround(colour.green);
    const auto [blue_low, blue_high] = CubeStepsAround(colour.blue);
    for (int red : {red_low, red_high}) {
      for (int green : {green_low, green_high}) {
        for (int blue : {blue_low, blue_high}) {
          candidates.push_back(static_cast<uint8_t>(CubeFirst + red * CubeSide * CubeSide +
                                                    green * CubeSide + blue));
        }
      }
    }
  }
  const Levels wanted = Of(colour);
  Plan plan;
  Levels sum{0, 0, 0};
  for (int slot = 0; slot < PlanPens; ++slot) {
    const Levels goal{wanted.red * (slot + 1), wanted.green * (slot + 1), wanted.blue * (slot + 1)};
    int best_miss = INT32_MAX;
    for (uint8_t pen : candidates) {
      const Levels with = Plus(sum, Of(Xterm256Colour(pen)));
      const Levels off = Minus(goal, with);
      const int miss = Dot(off, off);
      if (miss < best_miss) {
        best_miss = miss;
        plan[slot] = pen;
      }
    }
    sum = Plus(sum, Of(Xterm256Colour(plan[slot])));
  }
  std::sort(plan.begin(), plan.end(), [](uint8_t a, uint8_t b) {
    return Brightness(Xterm256Colour(a)) < Brightness(Xterm256Colour(b));
  });
  return plan;
}

uint8_t PenDither::Pen(Rgb8 colour, int x, int y) {
  const std::size_t key = static_cast<std::size_t>(colour.red >> (8 - KeyBits)) << (2 * KeyBits) |
                          static_cast<std::size_t>(colour.green >> (8 - KeyBits)) << KeyBits |
                          static_cast<std::size_t>(colour.blue >> (8 - KeyBits));
  if (plan_of_[key] == NoPlan) {
    // Made for the middle of the colours that share the key.
    const auto middle = [](uint8_t level) {
      return static_cast<uint8_t>((level >> (8 - KeyBits) << (8 - KeyBits)) + (1 << (7 - KeyBits)));
    };
    plan_of_[key] = static_cast<uint16_t>(plans_.size());
    plans_.push_back(MakePlan({middle(colour.red), middle(colour.green), middle(colour.blue)}));
  }
  return plans_[plan_of_[key]][Bayer[y % BayerSide][x % BayerSide]];
}

}  // namespace pc
