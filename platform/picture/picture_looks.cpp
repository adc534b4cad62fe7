#include "platform/picture/picture_looks.h"

#include <algorithm>
#include <cmath>

#include "platform/base/screen.h"

namespace host::picture {

namespace {

// The soft edge between two pixels of a CRT row, as a share of a column's width.
constexpr double CrtEdgeWidth = 0.25;
// The beam's height (its standard deviation, in scanlines), one for every level so that a
// colour's channels keep their ratios; a bright line still looks wider, where the phosphor's limit
// flattens its top.
constexpr double BeamSigma = 0.28;
// The light of a scanline as a share of the flat row's: a little less, for the glow to make up.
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

// The beam's light at `bin` of a scanline, as a share of the flat row's.
double Beam(int bin) {
  const double offset = (bin + 0.5) / ProfileBins - 0.5;  // from the scanline's centre
  return std::exp(-offset * offset / (2 * BeamSigma * BeamSigma));
}

// The beam summed from a scanline's top to each bin's end, made bright enough that the scanline
// gives ScanlineLight of the flat row's light.
using Profile = std::array<double, ProfileBins + 1>;

Profile MakeProfile() {
  double mean = 0;
  for (int bin = 0; bin < ProfileBins; ++bin)
    mean += Beam(bin) / ProfileBins;
  Profile profile{};
  for (int bin = 0; bin < ProfileBins; ++bin)
    profile[bin + 1] = profile[bin] + ScanlineLight / mean * Beam(bin) / ProfileBins;
  return profile;
}

// The profile summed from the top of scanline 0 to `position` scanlines on.
double Summed(const Profile& profile, double position) {
  const double whole = std::floor(position);
  const double bin = (position - whole) * ProfileBins;
  const int below = std::min(static_cast<int>(bin), ProfileBins - 1);
  const double within = profile[below] + (profile[below + 1] - profile[below]) * (bin - below);
  return whole * profile[ProfileBins] + within;
}

// The light of scanlines [top, bottom) at each level, as a share of a window row `row_height`
// scanlines high.
std::array<uint16_t, 256> RowLight(const Profile& profile, double top, double bottom,
                                   double row_height) {
  const double share = (Summed(profile, bottom) - Summed(profile, top)) / row_height;
  std::array<uint16_t, 256> light{};
  for (int level = 0; level < 256; ++level)
    light[level] = static_cast<uint16_t>(std::lround(Linear(level / 255.0) * share * LinearMax));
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

int CrtScanlines(int height) {
  const int two = 2 * base::ScreenHeight;
  return height == 2 * two || 5 * height >= 12 * two ? two : base::ScreenHeight;
}

std::vector<ScanlineRow> ScanlineRows(int height) {
  static const Profile profile = MakeProfile();
  const int scanlines = CrtScanlines(height);
  const int per_row = scanlines / base::ScreenHeight;
  const double row_height = static_cast<double>(scanlines) / height;  // in scanlines
  std::vector<ScanlineRow> rows(static_cast<std::size_t>(std::max(height, 0)));
  // The picture's rows and its scanlines each cover it evenly, the rows the beam's light summed
  // over their own height, so that no line is drawn differently from another by where it falls
  // among the rows: at 2.5 rows a scanline, each centre is a quarter of a row from a row's centre,
  // above in one line and below in the next. Where the centres would fall on the rows' edges, at
  // an even number of rows a scanline, the rows are moved by half a row so that one row is each
  // line's middle and another its gap.
  const double shift = height % (2 * scanlines) == 0 ? 0.5 : 0;
  for (int y = 0; y < height; ++y) {
    ScanlineRow& row = rows[y];
    const double top = (y + shift) * row_height, bottom = top + row_height;
    const auto screen_row = [&](double scanline) {
      return static_cast<uint16_t>(
          std::clamp(static_cast<int>(scanline / per_row), 0, base::ScreenHeight - 1));
    };
    row.source = screen_row(top);
    // At most a scanline high, a row reaches into two Screen rows at most.
    row.next = screen_row(bottom);
    if (static_cast<double>(per_row) * row.next >= bottom)
      row.next = row.source;
    const double split = row.next == row.source ? bottom : static_cast<double>(per_row) * row.next;
    row.light = RowLight(profile, top, split, row_height);
    if (row.next != row.source)
      row.next_light = RowLight(profile, split, bottom, row_height);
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
