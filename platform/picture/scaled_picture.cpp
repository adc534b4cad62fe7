#include "platform/picture/scaled_picture.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace pc {

namespace {

// The Screen row each of `size` picture rows shows: the one under its centre.
std::vector<uint16_t> SourceRows(int size) {
  std::vector<uint16_t> rows(static_cast<std::size_t>(size));
  for (int i = 0; i < size; ++i)
    rows[i] = static_cast<uint16_t>((2 * i + 1) * ScreenHeight / (2 * size));
  return rows;
}

uint32_t Channel(uint32_t pixel, int shift) {
  return pixel >> shift & 0xFF;
}

// `right` of 256 parts of `b`, the rest of `a`, red and blue together, then alpha and green.
uint32_t Blend(uint32_t a, uint32_t b, uint32_t right) {
  const uint32_t left = 256 - right;
  const uint32_t red_blue = ((a & 0xFF00FFu) * left + (b & 0xFF00FFu) * right) >> 8 & 0xFF00FFu;
  const uint32_t alpha_green =
      (((a >> 8) & 0xFF00FFu) * left + ((b >> 8) & 0xFF00FFu) * right) & 0xFF00FF00u;
  return red_blue | alpha_green;
}

uint32_t InLight(uint32_t pixel, const std::array<uint8_t, 256>& level) {
  return (pixel & 0xFF000000u) | uint32_t{level[Channel(pixel, 16)]} << 16 |
         uint32_t{level[Channel(pixel, 8)]} << 8 | level[Channel(pixel, 0)];
}

}  // namespace

void ScaledPicture::Place(PixelRect rect) {
  rect_ = rect;
  const bool scanlines = look_ == Look::Crt && rect.height >= CrtMinHeight;
  columns_ = ColumnMixes(look_ == Look::Crt && !scanlines ? Look::Sharp : look_, rect.width);
  runs_.assign(ScreenWidth + 1, static_cast<uint16_t>(columns_.size()));
  mixed_.clear();
  for (std::size_t x = columns_.size(); x-- > 0;) {
    for (int c = columns_[x].left; c >= 0 && runs_[c] > x; --c)
      runs_[c] = static_cast<uint16_t>(x);
  }
  for (std::size_t x = 0; x < columns_.size(); ++x) {
    if (columns_[x].right != 0)
      mixed_.push_back(static_cast<uint16_t>(x));
  }
  longest_run_ = 0;
  for (int c = 0; c < ScreenWidth; ++c)
    longest_run_ = std::max(longest_run_, runs_[c + 1] - runs_[c]);
  full_length_runs_ = 0;
  while (full_length_runs_ < ScreenWidth &&
         runs_[full_length_runs_] + longest_run_ <= runs_[ScreenWidth])
    ++full_length_runs_;
  beam_of_row_.clear();
  same_as_.clear();
  beams_.clear();
  if (scanlines) {
    // Rows a whole number of scanlines apart have the same light: each is made into colours once.
    std::map<std::array<uint8_t, 256>, uint16_t> found;
    source_y_.clear();
    for (const ScanlineRow& row : ScanlineRows(rect.height)) {
      const auto [place, added] = found.try_emplace(row.level, beams_.size());
      if (added)
        beams_.push_back(row.level);
      // Of the few rows of a Screen row, one as far from its scanline's centre is the same.
      int same = -1;
      for (int earlier = static_cast<int>(source_y_.size()) - 1;
           same < 0 && earlier >= 0 && source_y_[earlier] == row.source; --earlier) {
        if (beam_of_row_[earlier] == place->second)
          same = earlier;
      }
      same_as_.push_back(same);
      beam_of_row_.push_back(place->second);
      source_y_.push_back(row.source);
    }
  } else {
    source_y_ = SourceRows(rect.height);
  }
  colours_valid_ = false;
}

void ScaledPicture::TakeColours(const ArgbPalette& colours) {
  if (colours_valid_ && colours == colours_)
    return;
  colours_ = colours;
  colours_valid_ = true;
  for (int i = 0; i < DacEntries; ++i) {
    for (int c = 0; c < 3; ++c)
      linear_[i][c] = LinearLevel(static_cast<uint8_t>(Channel(colours[i], 16 - 8 * c)));
  }
  beam_colours_.resize(beams_.size());
  for (std::size_t b = 0; b < beams_.size(); ++b) {
    for (int i = 0; i < DacEntries; ++i)
      beam_colours_[b][i] = InLight(colours[i], beams_[b]);
  }
}

uint32_t ScaledPicture::Mixed(const uint8_t* in, const ArgbPalette& colours, int x) const {
  const ColumnMix mix = columns_[x];
  const auto& left = linear_[in[mix.left]];
  const auto& right = linear_[in[mix.left + 1]];
  uint32_t pixel = colours[in[mix.left]] & 0xFF000000u;
  for (int c = 0; c < 3; ++c) {
    const int light = (left[c] * (256 - mix.right) + right[c] * mix.right + 128) >> 8;
    pixel |= uint32_t{encoded_[light]} << (16 - 8 * c);
  }
  return pixel;
}

void ScaledPicture::ScaleRow(const uint8_t* in, const ArgbPalette& colours, uint32_t* out) const {
  Fill(in, colours, out);
  // Between two pixels of one colour the fill is already right.
  for (const uint16_t x : mixed_) {
    if (in[columns_[x].left] != in[columns_[x].left + 1])
      out[x] = Mixed(in, colours, x);
  }
}

void ScaledPicture::FindEdges(const uint8_t* in) {
  edges_.clear();
  for (const uint16_t x : mixed_) {
    if (in[columns_[x].left] != in[columns_[x].left + 1])
      edges_.push_back(x);
  }
}

void ScaledPicture::DrawScanlineRow(const uint8_t* in, uint16_t beam, uint32_t* out) const {
  // The soft edge between two pixels mixes them as they are shown, a blur of the beam; between
  // two of one colour the fill is already right.
  const ArgbPalette& lit = beam_colours_[beam];
  Fill(in, lit, out);
  for (const uint16_t x : edges_) {
    const ColumnMix mix = columns_[x];
    out[x] = Blend(lit[in[mix.left]], lit[in[mix.left + 1]], mix.right);
  }
}

void ScaledPicture::Fill(const uint8_t* in, const ArgbPalette& colours, uint32_t* out) const {
  switch (longest_run_) {
    case 1:
      return FillRuns<1>(in, colours, out);
    case 2:
      return FillRuns<2>(in, colours, out);
    case 3:
      return FillRuns<3>(in, colours, out);
    case 4:
      return FillRuns<4>(in, colours, out);
    case 5:
      return FillRuns<5>(in, colours, out);
    case 6:
      return FillRuns<6>(in, colours, out);
    case 7:
      return FillRuns<7>(in, colours, out);
    case 8:
      return FillRuns<8>(in, colours, out);
    default:
      for (int c = 0; c < ScreenWidth; ++c)
        std::fill(out + runs_[c], out + runs_[c + 1], colours[in[c]]);
  }
}

template <int Longest>
void ScaledPicture::FillRuns(const uint8_t* in, const ArgbPalette& colours, uint32_t* out) const {
  // Each run is written as long as the longest, with no test of its own length: the runs after
  // it write over what went past it. The last few, which would go past the picture's edge, stop
  // at their own ends.
  int c = 0;
  for (; c < full_length_runs_; ++c) {
    const uint32_t colour = colours[in[c]];
    uint32_t* run = out + runs_[c];
    for (int i = 0; i < Longest; ++i)
      run[i] = colour;
  }
  for (; c < ScreenWidth; ++c)
    std::fill(out + runs_[c], out + runs_[c + 1], colours[in[c]]);
}

std::vector<RowSpan> ScaledPicture::Draw(const uint8_t* screen, const ArgbPalette& colours,
                                         const ScreenChanges& changes, uint8_t* pixels, int pitch) {
  if (!changes.Any())
    return {};
  TakeColours(colours);
  edges_source_ = -1;
  std::vector<RowSpan> spans;
  const std::size_t row_bytes = static_cast<std::size_t>(rect_.width) * sizeof(uint32_t);
  const uint32_t* previous = nullptr;  // the picture row above, when it shows the same Screen row
  for (int row = 0; row < rect_.height; ++row) {
    const int source = source_y_[row];
    if (!changes.whole && !changes.rows[source]) {
      previous = nullptr;
      continue;
    }
    const int y = rect_.y + row;
    auto* out =
        reinterpret_cast<uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * pitch) + rect_.x;
    if (!beams_.empty()) {
      // Each row of a scanline has its light; one as far from the centre as another is a copy.
      if (same_as_[row] >= 0) {
        std::memcpy(
            out,
            pixels + static_cast<std::ptrdiff_t>(rect_.y + same_as_[row]) * pitch + rect_.x * 4,
            row_bytes);
      } else {
        if (edges_source_ != source) {
          FindEdges(screen + source * ScreenWidth);
          edges_source_ = source;
        }
        DrawScanlineRow(screen + source * ScreenWidth, beam_of_row_[row], out);
      }
    } else if (previous != nullptr && source_y_[row - 1] == source) {
      std::memcpy(out, previous, row_bytes);
    } else {
      ScaleRow(screen + source * ScreenWidth, colours, out);
    }
    previous = out;
    if (!spans.empty() && spans.back().y + spans.back().height == y) {
      ++spans.back().height;
    } else {
      spans.push_back({y, 1});
    }
  }
  return spans;
}

}  // namespace pc
