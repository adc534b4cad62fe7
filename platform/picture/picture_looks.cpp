#include "platform/picture/picture_looks.h"

#include <algorithm>
#include <cmath>

#include "platform/base/screen.h"

namespace host::picture {

namespace {

constexpr int ScanlineCount = 2 * base::ScreenHeight;  // each row drawn twice, as at 31.5 kHz
// The soft edge between two pixels of a CRT row, as a share of a column's width.
constexpr double CrtEdgeWidth = 0.25;
// The beam's height (its standard deviation, in scanlines) for the darkest and the brightest
// levels: bright lines are wider, and the dark gap between them narrower.
constexpr double BeamSigmaDark = 0.18, BeamSigmaBright = 0.42;
// The light of a scanline as a share of the flat row's: a little less, for a gap that still
// shows at white.
constexpr double ScanlineLight = 0.9;
// The beam's profile across one scanline, sampled this finely.
constexpr int ProfileBins = 128;

double Linear(double encoded) {
  return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

double Encoded(double linear) {
  return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

// A share of 256 parts, 0 and 256 left to the caller.
int Parts(double share) {
  return static_cast<int>(std::lround(share * 256));
}

ColumnMix Mix(int left, double right_share) {
  const int right = Parts(right_share);
  if (right <= 0)
    return {static_cast<uint16_t>(left), 0};
  if (right >= 256)
    return {static_cast<uint16_t>(left + 1), 0};
  return {static_cast<uint16_t>(left), static_cast<uint8_t>(right)};
}

// What each window column covers of the Screen's: whole where it lies inside one column, the two
// shares of the boundary pixel where it does not.
ColumnMix SharpMix(int x, int width) {
  const int64_t start = int64_t{x} * base::ScreenWidth, end = start + base::ScreenWidth;
  const int left = static_cast<int>(start / width);
  const int64_t boundary = int64_t{left + 1} * width;
  if (end <= boundary)
    return {static_cast<uint16_t>(left), 0};
  return Mix(left, static_cast<double>(end - boundary) / base::ScreenWidth);
}

// A smooth step across the boundary nearest the column's centre.
ColumnMix SoftMix(int x, int width) {
  const double columns = (x + 0.5) * base::ScreenWidth / width;
  const int boundary = static_cast<int>(std::lround(columns));
  if (boundary <= 0 || boundary >= base::ScreenWidth)
    return {static_cast<uint16_t>(std::clamp(boundary, 0, base::ScreenWidth - 1)), 0};
  const double edge = CrtEdgeWidth * width / base::ScreenWidth;  // in window pixels
  const double past = (columns - boundary) * width / base::ScreenWidth;
  const double t = std::clamp(0.5 + past / edge, 0.0, 1.0);
  return Mix(boundary - 1, t * t * (3 - 2 * t));
}

double BeamSigma(double light) {
  return BeamSigmaDark + (BeamSigmaBright - BeamSigmaDark) * std::sqrt(light);
}

// The beam's light at `bin` of a scanline for a level of `light`, brightened by `gain` and held
// at what the phosphor gives at most.
double Beam(double light, double gain, int bin) {
  const double offset = (bin + 0.5) / ProfileBins - 0.5;  // from the scanline's centre
  const double sigma = BeamSigma(light);
  return std::min(1.0, gain * light * std::exp(-offset * offset / (2 * sigma * sigma)));
}

double MeanBeam(double light, double gain) {
  double sum = 0;
  for (int bin = 0; bin < ProfileBins; ++bin)
    sum += Beam(light, gain, bin);
  return sum / ProfileBins;
}

// For each 8-bit level, the beam's light summed from a scanline's top to each bin's end, the
// beam made bright enough that the scanline gives ScanlineLight of the flat row's light.
using Profiles = std::array<std::array<double, ProfileBins + 1>, 256>;

Profiles MakeProfiles() {
  Profiles profiles{};
  for (int level = 1; level < 256; ++level) {
    const double light = Linear(level / 255.0);
    double low = 0, high = 1 / light + 64;
    for (int step = 0; step < 40; ++step) {
      const double gain = (low + high) / 2;
      (MeanBeam(light, gain) < ScanlineLight * light ? low : high) = gain;
    }
    for (int bin = 0; bin < ProfileBins; ++bin)
      profiles[level][bin + 1] = profiles[level][bin] + Beam(light, low, bin) / ProfileBins;
  }
  return profiles;
}

// The profile summed from the top of scanline 0 to `position` scanlines on, as if every
// scanline had this level.
double Summed(const std::array<double, ProfileBins + 1>& profile, double position) {
  const double whole = std::floor(position);
  const double bin = (position - whole) * ProfileBins;
  const int below = std::min(static_cast<int>(bin), ProfileBins - 1);
  const double within = profile[below] + (profile[below + 1] - profile[below]) * (bin - below);
  return whole * profile[ProfileBins] + within;
}

// The light of scanlines [top, bottom) at each level, as a share of a window row `row_height`
// scanlines high.
std::array<uint16_t, 256> RowLight(const Profiles& profiles, double top, double bottom,
                                   double row_height) {
  std::array<uint16_t, 256> light{};
  for (int level = 0; level < 256; ++level) {
    const double share =
        (Summed(profiles[level], bottom) - Summed(profiles[level], top)) / row_height;
    light[level] = static_cast<uint16_t>(std::lround(std::clamp(share, 0.0, 1.0) * LinearMax));
  }
  return light;
}

}  // namespace

std::vector<ColumnMix> ColumnMixes(backend::Look look, int width) {
  std::vector<ColumnMix> mixes(static_cast<std::size_t>(std::max(width, 0)));
  for (int x = 0; x < width; ++x) {
    if (look == backend::Look::Pixels || width < base::ScreenWidth)
      mixes[x] = {static_cast<uint16_t>((2 * x + 1) * base::ScreenWidth / (2 * width)), 0};
    else if (look == backend::Look::Sharp)
      mixes[x] = SharpMix(x, width);
    else
      mixes[x] = SoftMix(x, width);
  }
  return mixes;
}

std::vector<uint16_t> SourceRows(int height) {
  std::vector<uint16_t> rows(static_cast<std::size_t>(std::max(height, 0)));
  for (int i = 0; i < height; ++i)
    rows[i] = static_cast<uint16_t>((2 * i + 1) * base::ScreenHeight / (2 * height));
  return rows;
}

std::vector<ScanlineRow> ScanlineRows(int height) {
  static const Profiles profiles = MakeProfiles();
  const double row_height = static_cast<double>(ScanlineCount) / height;  // in scanlines
  std::vector<ScanlineRow> rows(static_cast<std::size_t>(std::max(height, 0)));
  // The picture's rows and its scanlines each cover it evenly, the rows the beam's light summed
  // over their own height, so that no line is drawn differently from another by where it falls
  // among the rows: at 2.5 rows a scanline, each centre is a quarter of a row from a row's centre,
  // above in one line and below in the next. Where the centres would fall on the rows' edges, at
  // an even number of rows a scanline, the rows are moved by half a row so that one row is each
  // line's middle and another its gap.
  const double shift = height % (2 * ScanlineCount) == 0 ? 0.5 : 0;
  for (int y = 0; y < height; ++y) {
    ScanlineRow& row = rows[y];
    const double top = (y + shift) * row_height, bottom = top + row_height;
    const auto screen_row = [](double scanline) {
      return static_cast<uint16_t>(
          std::clamp(static_cast<int>(scanline / 2), 0, base::ScreenHeight - 1));
    };
    row.source = screen_row(top);
    // At most a scanline high, a row reaches into two Screen rows at most.
    row.next = screen_row(bottom);
    if (2.0 * row.next >= bottom)
      row.next = row.source;
    const double split = row.next == row.source ? bottom : 2.0 * row.next;
    row.light = RowLight(profiles, top, split, row_height);
    if (row.next != row.source)
      row.next_light = RowLight(profiles, split, bottom, row_height);
  }
  return rows;
}

uint16_t LinearLevel(uint8_t level) {
  static const auto table = [] {
    std::array<uint16_t, 256> t{};
    for (int i = 0; i < 256; ++i)
      t[i] = static_cast<uint16_t>(std::lround(Linear(i / 255.0) * LinearMax));
    return t;
  }();
  return table[level];
}

const std::array<uint8_t, LinearMax + 1>& EncodedLevels() {
  static const auto table = [] {
    std::array<uint8_t, LinearMax + 1> t{};
    for (int i = 0; i <= LinearMax; ++i)
      t[i] = static_cast<uint8_t>(std::lround(Encoded(static_cast<double>(i) / LinearMax) * 255));
    return t;
  }();
  return table;
}

const std::array<uint8_t, 2 * (LinearMax + 1)>& SaturatedLevels() {
  static const auto table = [] {
    std::array<uint8_t, 2 * (LinearMax + 1)> t{};
    for (int i = 0; i < static_cast<int>(t.size()); ++i)
      t[i] = EncodedLevel(static_cast<uint16_t>(std::min(i, LinearMax)));
    return t;
  }();
  return table;
}

}  // namespace host::picture
