#include "platform/terminal/terminal_colours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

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

// A colour is mixed from two pens at most this many apart along the path: the nearest two pens
// to a colour may have one beside the path between them. More would let a slowly changing colour
// jump between mixes, changing more cells from one picture to the next (a third more at 3).
constexpr std::size_t MixedPensApart = 2;

// How much more a mix's light counts than its levels, when it is chosen: where the pens are
// too few for the hue (16 colours), the light is kept.
constexpr double LightWeight = 8;

// Luma: the light of levels as they stand (not in linear light), as the terminal's colours mix.
double Luma(const std::array<double, 3>& levels) {
  return 0.2126 * levels[0] + 0.7152 * levels[1] + 0.0722 * levels[2];
}

std::array<double, 3> Levels(Rgb8 colour) {
  return {static_cast<double>(colour.red), static_cast<double>(colour.green),
          static_cast<double>(colour.blue)};
}

// sRGB levels (0 to 255, not only whole ones) in CIELAB.
Lab LabOfLevels(double red, double green, double blue) {
  const auto linear = [](double level) {
    const double encoded = level / 255;
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
  };
  const double r = linear(red), g = linear(green), b = linear(blue);
  // XYZ over the D65 white's.
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
  const auto f = [](double t) {
    constexpr double Epsilon = 216.0 / 24389, Kappa = 24389.0 / 27;
    return t > Epsilon ? std::cbrt(t) : (Kappa * t + 16) / 116;
  };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double Radians(double degrees) {
  return degrees * std::numbers::pi / 180;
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

Lab LabOf(Rgb8 colour) {
  return LabOfLevels(colour.red, colour.green, colour.blue);
}

// As Sharma, Wu and Dalal give it ("The CIEDE2000 color-difference formula: implementation
// notes", 2005), with kL = kC = kH = 1.
double Ciede2000(const Lab& one, const Lab& other) {
  const double pow25_7 = std::pow(25.0, 7);
  const double mean_c = (std::hypot(one.a, one.b) + std::hypot(other.a, other.b)) / 2;
  const double g = 0.5 * (1 - std::sqrt(std::pow(mean_c, 7) / (std::pow(mean_c, 7) + pow25_7)));
  const auto chroma_hue = [&](const Lab& lab) {
    const double a = (1 + g) * lab.a;
    const double c = std::hypot(a, lab.b);
    double h = c == 0 ? 0 : std::atan2(lab.b, a) * 180 / std::numbers::pi;
    if (h < 0)
      h += 360;
    return std::pair{c, h};
  };
  const auto [c1, h1] = chroma_hue(one);
  const auto [c2, h2] = chroma_hue(other);
  const double delta_l = other.lightness - one.lightness, delta_c = c2 - c1;
  double delta_h = 0;
  if (c1 * c2 != 0) {
    delta_h = h2 - h1;
    if (delta_h > 180)
      delta_h -= 360;
    else if (delta_h < -180)
      delta_h += 360;
  }
  const double delta_big_h = 2 * std::sqrt(c1 * c2) * std::sin(Radians(delta_h / 2));
  const double mean_l = (one.lightness + other.lightness) / 2, mean_cp = (c1 + c2) / 2;
  double mean_h = h1 + h2;
  if (c1 * c2 != 0) {
    mean_h = std::abs(h1 - h2) <= 180 ? (h1 + h2) / 2
             : h1 + h2 < 360          ? (h1 + h2 + 360) / 2
                                      : (h1 + h2 - 360) / 2;
  }
  const double t = 1 - 0.17 * std::cos(Radians(mean_h - 30)) +
                   0.24 * std::cos(Radians(2 * mean_h)) + 0.32 * std::cos(Radians(3 * mean_h + 6)) -
                   0.20 * std::cos(Radians(4 * mean_h - 63));
  const double delta_theta = 30 * std::exp(-std::pow((mean_h - 275) / 25, 2));
  const double r_c = 2 * std::sqrt(std::pow(mean_cp, 7) / (std::pow(mean_cp, 7) + pow25_7));
  const double s_l =
      1 + 0.015 * std::pow(mean_l - 50, 2) / std::sqrt(20 + std::pow(mean_l - 50, 2));
  const double s_c = 1 + 0.045 * mean_cp, s_h = 1 + 0.015 * mean_cp * t;
  const double r_t = -std::sin(Radians(2 * delta_theta)) * r_c;
  const double l = delta_l / s_l, c = delta_c / s_c, h = delta_big_h / s_h;
  return std::sqrt(l * l + c * c + h * h + r_t * c * h);
}

PalettePath::PalettePath(const base::Rgb8Palette& colours) {
  points_.push_back(LabOf(colours[0]));
  for (std::size_t i = 1; i < colours.size(); ++i) {
    const Rgb8 from = colours[i - 1], to = colours[i];
    if (from == to)
      continue;
    for (int quarter = 1; quarter <= 4; ++quarter) {
      const auto at = [&](uint8_t a, uint8_t b) { return a + (b - a) * quarter / 4.0; };
      points_.push_back(
          LabOfLevels(at(from.red, to.red), at(from.green, to.green), at(from.blue, to.blue)));
    }
  }
}

double PalettePath::DistanceTo(Rgb8 colour) const {
  const Lab lab = LabOf(colour);
  double nearest = std::numeric_limits<double>::infinity();
  for (const Lab& point : points_)
    nearest = std::min(nearest, Ciede2000(lab, point));
  return nearest;
}

PenDither::PenDither(Pens pens) : pens_(pens) {
  ChoosePens();
}

void PenDither::Follow(const base::Rgb8Palette& colours) {
  if (colours == followed_)
    return;
  followed_ = colours;
  ChoosePens();
}

void PenDither::ChoosePens() {
  const PalettePath path(followed_);
  const int first = pens_ == Pens::Cube256 ? CubeFirst : 0;
  const int end = pens_ == Pens::Cube256 ? GreyFirst : BasicPens;
  path_pens_.clear();
  double nearest = std::numeric_limits<double>::infinity();
  uint8_t nearest_pen = 0;
  for (int pen = first; pen < end; ++pen) {
    const Rgb8 shown = Shown(static_cast<uint8_t>(pen));
    const bool grey = shown.red == shown.green && shown.green == shown.blue;
    if (grey && shown.red != 0 && shown.red != 255)
      continue;
    const double distance = path.DistanceTo(shown);
    if (distance <= PenPathDistance)
      path_pens_.push_back({shown, static_cast<uint8_t>(pen)});
    if (distance < nearest) {
      nearest = distance;
      nearest_pen = static_cast<uint8_t>(pen);
    }
  }
  // A palette far from every pen still gets the nearest one.
  if (path_pens_.empty())
    path_pens_.push_back({Shown(nearest_pen), nearest_pen});
  kept_.assign(std::size_t{1} << KeptMixBits, KeptMix{});
  // Along the path, which grows lighter.
  std::stable_sort(path_pens_.begin(), path_pens_.end(), [](const PathPen& a, const PathPen& b) {
    return Luma(Levels(a.colour)) < Luma(Levels(b.colour));
  });
}

Rgb8 PenDither::Shown(uint8_t pen) const {
  return pens_ == Pens::Cube256 ? Xterm256Colour(pen) : Xterm16Colour(pen);
}

PenDither::Mix PenDither::MixFor(Rgb8 colour) const {
  // Of each two pens a few apart along the path, the mix nearest the colour: the colour projected
  // on the line between theirs, as a share of the way from the darker, near meaning levels close
  // and the light (luma) closer still.
  const std::array<double, 3> levels = Levels(colour);
  const auto dot = [](const std::array<double, 3>& u, const std::array<double, 3>& v) {
    return u[0] * v[0] + u[1] * v[1] + u[2] * v[2] + LightWeight * Luma(u) * Luma(v);
  };
  Mix mix{path_pens_[0].pen, path_pens_[0].pen, 0};  // where there is one pen
  double nearest = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < path_pens_.size(); ++i) {
    const Rgb8 from = path_pens_[i].colour;
    const std::array<double, 3> off = {levels[0] - from.red, levels[1] - from.green,
                                       levels[2] - from.blue};
    for (std::size_t j = i + 1; j < path_pens_.size() && j <= i + MixedPensApart; ++j) {
      const Rgb8 to = path_pens_[j].colour;
      const std::array<double, 3> step = {static_cast<double>(to.red - from.red),
                                          static_cast<double>(to.green - from.green),
                                          static_cast<double>(to.blue - from.blue)};
      const double length = dot(step, step);
      const double share = length == 0 ? 0 : std::clamp(dot(off, step) / length, 0.0, 1.0);
      const std::array<double, 3> left = {off[0] - share * step[0], off[1] - share * step[1],
                                          off[2] - share * step[2]};
      const double distance = dot(left, left);
      if (distance < nearest) {
        nearest = distance;
        mix = {path_pens_[i].pen, path_pens_[j].pen, static_cast<float>(share)};
      }
    }
  }
  return mix;
}

uint8_t PenDither::Pen(Rgb8 colour, int x, int y) const {
  // Most halves are of colours met before: each colour's mix is kept in a small table.
  const uint32_t key = uint32_t{colour.red} << 16 | uint32_t{colour.green} << 8 | colour.blue;
  KeptMix& kept = kept_[(key * 2654435761u) >> (32 - KeptMixBits)];
  if (kept.key != key)
    kept = {key, MixFor(colour)};
  const Mix& mix = kept.mix;
  // The brighter pen where the share passes (threshold + 1/2) / levels.
  const int threshold = Pattern[y % PatternSide][x % PatternSide];
  return mix.share * 2 * PatternLevels > 2 * threshold + 1 ? mix.brighter : mix.darker;
}

}  // namespace host::terminal
