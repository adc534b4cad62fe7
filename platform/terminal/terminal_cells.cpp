#include "platform/terminal/terminal_cells.h"

#include <algorithm>
#include <array>

#include "platform/base/screen.h"

namespace host::terminal {

namespace {

constexpr int RgbBytes = 3;
constexpr int RowBytes = base::ScreenWidth * RgbBytes;

// The parts of `count` pieces (Screen rows or columns) in each of `bins` equal spans over them:
// piece i spans [i * bins, (i + 1) * bins) and span k spans [k * count, (k + 1) * count), so
// every overlap is a whole number and each span's weights add up to `count`.
std::vector<std::vector<int>> Overlaps(int count, int bins, std::vector<int>& first) {
  std::vector<std::vector<int>> weights(static_cast<std::size_t>(bins));
  first.assign(static_cast<std::size_t>(bins), 0);
  for (int k = 0; k < bins; ++k) {
    const int top = k * count, bottom = (k + 1) * count;
    first[k] = top / bins;
    for (int i = first[k]; i * bins < bottom; ++i)
      weights[k].push_back(std::min(bottom, (i + 1) * bins) - std::max(top, i * bins));
  }
  return weights;
}

}  // namespace

TerminalCells::TerminalCells(int columns, int rows)
    : columns_(columns),
      row_taps_(static_cast<std::size_t>(2 * rows)),
      column_taps_(static_cast<std::size_t>(columns)),
      halves_(static_cast<std::size_t>(2 * rows) * columns),
      band_(RowBytes) {
  const auto taps = [](int count, int bins, std::vector<std::vector<Tap>>& out) {
    std::vector<int> first;
    const std::vector<std::vector<int>> weights = Overlaps(count, bins, first);
    for (int k = 0; k < bins; ++k) {
      for (std::size_t i = 0; i < weights[k].size(); ++i) {
        if (weights[k][i] > 0)
          out[k].push_back({first[k] + static_cast<int>(i), weights[k][i]});
      }
    }
  };
  taps(base::ScreenHeight, 2 * rows, row_taps_);
  taps(base::ScreenWidth, columns, column_taps_);
}

void TerminalCells::Update(const uint8_t* rgb) {
  // A Screen row black from end to end between two lit ones is no line of the picture but the
  // dark gap between two (as every other row of flow16, where the monitor's beam drew lit lines
  // with dark ones between): the eye sees the light of the lit lines, so each half shows the
  // mean of the rows it covers without such gaps, and a half that covers nothing but a gap the
  // mean of the lines on either side. Any other row counts as it is, black ones too: a
  // picture without gaps, as flow32's with its black edge rows, gets the plain mean of its
  // pixels.
  std::array<bool, base::ScreenHeight> lit;
  for (int y = 0; y < base::ScreenHeight; ++y) {
    const uint8_t* row = &rgb[y * RowBytes];
    lit[y] = std::any_of(row, row + RowBytes, [](uint8_t level) { return level != 0; });
  }
  const auto gap = [&](int y) {
    return !lit[y] && y > 0 && y + 1 < base::ScreenHeight && lit[y - 1] && lit[y + 1];
  };
  const int column_total = base::ScreenWidth;  // each column of cells' weights add up to this
  for (std::size_t half_row = 0; half_row < row_taps_.size(); ++half_row) {
    std::vector<Tap>& taps = taps_seen_;
    taps.clear();
    for (const Tap& tap : row_taps_[half_row]) {
      if (!gap(tap.at))
        taps.push_back(tap);
    }
    if (taps.empty()) {
      const int y = row_taps_[half_row].front().at;
      taps = {{y - 1, 1}, {y + 1, 1}};
    }
    std::fill(band_.begin(), band_.end(), 0);
    int row_total = 0;
    for (const Tap& tap : taps) {
      row_total += tap.weight;
      const uint8_t* in = &rgb[tap.at * RowBytes];
      for (int i = 0; i < RowBytes; ++i)
        band_[i] += tap.weight * in[i];
    }
    Rgb8* out = &halves_[half_row * columns_];
    const int total = row_total * column_total;
    for (int column = 0; column < columns_; ++column) {
      std::array<int, RgbBytes> sums{total / 2, total / 2, total / 2};
      for (const Tap& tap : column_taps_[column]) {
        for (int c = 0; c < RgbBytes; ++c)
          sums[c] += tap.weight * band_[tap.at * RgbBytes + c];
      }
      out[column] = {static_cast<uint8_t>(sums[0] / total), static_cast<uint8_t>(sums[1] / total),
                     static_cast<uint8_t>(sums[2] / total)};
    }
  }
}

}  // namespace host::terminal
