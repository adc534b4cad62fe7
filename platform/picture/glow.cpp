#include "platform/picture/glow.h"

#include <algorithm>

#include "platform/picture/picture_looks.h"

namespace pc {

namespace {

// The glow is the light blurred by a box this many Screen pixels wide, three times across and
// three times down: close to a Gaussian of 3.5 pixels, reaching 9 pixels either way.
constexpr int BoxWidth = 7, BoxPasses = 3;
// The share of a pixel's light that glows around it.
constexpr double GlowShare = 0.1;

constexpr int64_t BoxGain() {
  int64_t gain = 1;
  for (int i = 0; i < 2 * BoxPasses; ++i)
    gain *= BoxWidth;
  return gain;
}

// `count` values `stride` apart summed over a box around each, the values past the ends taken
// as the end's: a flat Screen glows alike up to its edges.
void BoxSum(const int32_t* in, int32_t* out, int count, int stride) {
  constexpr int half = BoxWidth / 2;
  const auto at = [&](int i) { return in[std::clamp(i, 0, count - 1) * stride]; };
  int32_t sum = 0;
  for (int i = -half; i <= half; ++i)
    sum += at(i);
  for (int i = 0; i < count; ++i) {
    out[i * stride] = sum;
    sum += at(i + half + 1) - at(i - half);
  }
}

}  // namespace

LinearPalette LinearColours(const ArgbPalette& colours) {
  LinearPalette linear{};
  for (int i = 0; i < DacEntries; ++i) {
    for (int c = 0; c < 3; ++c)
      linear[i][c] = LinearLevel(static_cast<uint8_t>(colours[i] >> (16 - 8 * c) & 0xFF));
  }
  return linear;
}

void MakeGlow(const uint8_t* screen, const LinearPalette& linear, GlowLight& glow) {
  std::vector<int32_t> light(GlowValues), other(GlowValues);
  for (int i = 0; i < ScreenBytes; ++i) {
    for (int c = 0; c < 3; ++c)
      light[i * 3 + c] = linear[screen[i]][c];
  }
  constexpr int RowValues = ScreenWidth * 3;
  for (int pass = 0; pass < BoxPasses; ++pass) {
    for (int y = 0; y < ScreenHeight; ++y) {
      for (int c = 0; c < 3; ++c)
        BoxSum(light.data() + y * RowValues + c, other.data() + y * RowValues + c, ScreenWidth, 3);
    }
    light.swap(other);
  }
  for (int pass = 0; pass < BoxPasses; ++pass) {
    for (int x = 0; x < RowValues; ++x)
      BoxSum(light.data() + x, other.data() + x, ScreenHeight, RowValues);
    light.swap(other);
  }
  glow.resize(GlowValues);
  constexpr int64_t Scale = static_cast<int64_t>(GlowShare * 65536);
  for (int i = 0; i < GlowValues; ++i)
    glow[i] = static_cast<uint16_t>(light[i] * Scale / BoxGain() >> 16);
}

}  // namespace pc
