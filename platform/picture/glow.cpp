#include "platform/picture/glow.h"

#include <algorithm>

#include "platform/picture/picture_looks.h"

namespace host::picture {

namespace {

// The glow is the light blurred by a box this many Screen pixels wide, twice across and twice
// down: a smooth hump about as wide as a Gaussian of 3.7 pixels, reaching 8 pixels either way.
constexpr int BoxWidth = 9, BoxPasses = 2;
// The share of a pixel's light that glows around it.
constexpr double GlowShare = 0.1;

constexpr double BoxGain() {
  double gain = 1;
  for (int i = 0; i < 2 * BoxPasses; ++i)
    gain *= BoxWidth;
  return gain;
}

constexpr int Half = BoxWidth / 2;
constexpr int RowValues = base::ScreenWidth * 3;

// Each row's red, green and blue summed over a box around each pixel, the pixels past the ends
// taken as the end's: a flat Screen glows alike up to its edges.
void BoxAcross(std::vector<int32_t>& light) {
  std::array<int32_t, RowValues + 6 * Half + 3> padded{};
  for (int y = 0; y < base::ScreenHeight; ++y) {
    int32_t* row = light.data() + y * RowValues;
    for (int k = 0; k < Half; ++k) {
      std::copy_n(row, 3, padded.begin() + 3 * k);
      std::copy_n(row + RowValues - 3, 3, padded.begin() + 3 * (Half + base::ScreenWidth + k));
    }
    std::copy_n(row, RowValues, padded.begin() + 3 * Half);
    int32_t red = 0, green = 0, blue = 0;
    for (int x = 0; x < BoxWidth; ++x) {
      red += padded[3 * x];
      green += padded[3 * x + 1];
      blue += padded[3 * x + 2];
    }
    const int32_t* enter = padded.data() + 3 * BoxWidth;
    const int32_t* leave = padded.data();
    for (int x = 0; x < base::ScreenWidth; ++x, enter += 3, leave += 3, row += 3) {
      row[0] = red;
      row[1] = green;
      row[2] = blue;
      red += enter[0] - leave[0];
      green += enter[1] - leave[1];
      blue += enter[2] - leave[2];
    }
  }
}

// The same down each column, a row at a time.
void BoxDown(std::vector<int32_t>& light, std::vector<int32_t>& out) {
  std::array<int32_t, RowValues> sum{};
  const auto row = [&](int y) {
    return light.data() + std::clamp(y, 0, base::ScreenHeight - 1) * RowValues;
  };
  for (int y = -Half; y <= Half; ++y) {
    const int32_t* in = row(y);
    for (int i = 0; i < RowValues; ++i)
      sum[i] += in[i];
  }
  for (int y = 0; y < base::ScreenHeight; ++y) {
    const int32_t *enter = row(y + Half + 1), *leave = row(y - Half);
    int32_t* to = out.data() + y * RowValues;
    for (int i = 0; i < RowValues; ++i) {
      to[i] = sum[i];
      sum[i] += enter[i] - leave[i];
    }
  }
  light.swap(out);
}

}  // namespace

LinearPalette LinearColours(const base::ArgbPalette& colours) {
  LinearPalette linear{};
  for (int i = 0; i < base::DacEntries; ++i) {
    for (int c = 0; c < 3; ++c)
      linear[i][c] = LinearLevel(static_cast<uint8_t>(colours[i] >> (16 - 8 * c) & 0xFF));
  }
  return linear;
}

void Glow::Make(const uint8_t* screen, const LinearPalette& linear, GlowLight& glow) {
  light_.resize(base::ScreenBytes * 3);
  other_.resize(base::ScreenBytes * 3);
  for (int i = 0; i < base::ScreenBytes; ++i) {
    for (int c = 0; c < 3; ++c)
      light_[i * 3 + c] = linear[screen[i]][c];
  }
  for (int pass = 0; pass < BoxPasses; ++pass)
    BoxAcross(light_);
  for (int pass = 0; pass < BoxPasses; ++pass)
    BoxDown(light_, other_);
  glow.resize(base::ScreenBytes);
  // The boxes' sums back to light, and the share that glows, in one step.
  constexpr auto Scale = static_cast<int64_t>(GlowShare * (int64_t{1} << 32) / BoxGain());
  const auto share = [&](int i) { return static_cast<uint64_t>(light_[i] * Scale >> 32); };
  for (int i = 0; i < base::ScreenBytes; ++i)
    glow[i] = Packed(share(3 * i), share(3 * i + 1), share(3 * i + 2));
}

}  // namespace host::picture
