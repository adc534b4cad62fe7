#include "platform/picture/scaled_picture.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>

namespace host::picture {

namespace {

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

}  // namespace

void ScaledPicture::Place(PixelRect rect) {
  rect_ = rect;
  const bool scanlines = look_ == backend::Look::Crt && rect.height >= CrtMinHeight;
  columns_ = ColumnMixes(look_ == backend::Look::Crt && !scanlines ? backend::Look::Sharp : look_,
                         rect.width);
  runs_.assign(base::ScreenWidth + 1, static_cast<uint16_t>(columns_.size()));
  mixed_.clear();
  for (std::size_t x = columns_.size(); x-- > 0;) {
    for (int c = columns_[x].left; c >= 0 && runs_[c] > x; --c)
      runs_[c] = static_cast<uint16_t>(x);
  }
  for (std::size_t x = 0; x < columns_.size(); ++x) {
    if (columns_[x].right != 0)
      mixed_.push_back(static_cast<uint16_t>(x));
  }
  int longest_run = 0;
  for (int c = 0; c < base::ScreenWidth; ++c)
    longest_run = std::max(longest_run, runs_[c + 1] - runs_[c]);
  // Past 8 pixels, in whole stores of 4.
  fill_width_ = longest_run <= 8 ? longest_run : (longest_run + 3) / 4 * 4;
  full_length_runs_ = 0;
  while (full_length_runs_ < base::ScreenWidth &&
         runs_[full_length_runs_] + fill_width_ <= runs_[base::ScreenWidth])
    ++full_length_runs_;
  beam_of_row_.clear();
  same_as_.clear();
  beams_.clear();
  next_y_.clear();
  glow_.clear();
  if (scanlines) {
    // Rows a whole number of scanlines apart have the same light: each is made into colours once.
    std::map<Beam, uint16_t> found;
    source_y_.clear();
    for (const ScanlineRow& row : ScanlineRows(rect.height)) {
      const auto [place, added] =
          found.try_emplace(Beam{row.light, row.next_light}, static_cast<uint16_t>(beams_.size()));
      if (added)
        beams_.push_back(place->first);
      // Of the few rows of a Screen row, one as far from its scanline's centre is the same.
      int same = -1;
      for (int earlier = static_cast<int>(source_y_.size()) - 1;
           same < 0 && earlier >= 0 && source_y_[earlier] == row.source; --earlier) {
        if (beam_of_row_[earlier] == place->second && next_y_[earlier] == row.next)
          same = earlier;
      }
      same_as_.push_back(same);
      beam_of_row_.push_back(place->second);
      source_y_.push_back(row.source);
      next_y_.push_back(row.next);
    }
  } else {
    source_y_ = SourceRows(rect.height);
  }
  colours_valid_ = false;
  row_edges_valid_.fill(false);
}

void ScaledPicture::TakeColours(const base::ArgbPalette& colours) {
  if (colours_valid_ && colours == colours_)
    return;
  colours_ = colours;
  colours_valid_ = true;
  row_edges_valid_.fill(false);
  linear_ = LinearColours(colours);
  beam_colours_.resize(beams_.size());
  for (std::size_t b = 0; b < beams_.size(); ++b) {
    for (int i = 0; i < base::DacEntries; ++i) {
      const auto lit = [&](const std::array<uint16_t, 256>& light) {
        return Packed(light[Channel(colours[i], 16)], light[Channel(colours[i], 8)],
                      light[Channel(colours[i], 0)]);
      };
      beam_colours_[b].light[i] = lit(beams_[b].light);
      beam_colours_[b].next_light[i] = lit(beams_[b].next_light);
    }
  }
}

void ScaledPicture::TakeGlow(const uint8_t* screen) {
  glow_maker_.Make(screen, linear_, next_glow_);
  for (int y = 0; y < base::ScreenHeight; ++y) {
    glow_changed_[y] =
        glow_.empty() || !std::equal(next_glow_.begin() + y * base::ScreenWidth,
                                     next_glow_.begin() + (y + 1) * base::ScreenWidth,
                                     glow_.begin() + y * base::ScreenWidth);
  }
  glow_.swap(next_glow_);
}

uint32_t ScaledPicture::Mixed(const uint8_t* in, const base::ArgbPalette& colours, int x) const {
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

void ScaledPicture::ScaleRow(const uint8_t* in, const base::ArgbPalette& colours, uint32_t* out) {
  for (int c = 0; c < base::ScreenWidth; ++c)
    column_[c] = colours[in[c]];
  Fill(column_.data(), out);
  // Between two pixels of one colour the fill is already right.
  for (const uint16_t x : mixed_) {
    if (in[columns_[x].left] != in[columns_[x].left + 1])
      out[x] = Mixed(in, colours, x);
  }
}

void ScaledPicture::DrawScanlineRow(const uint8_t* screen, int row, uint32_t* out) {
  const int source = source_y_[row], next = next_y_[row];
  const uint8_t* in = screen + source * base::ScreenWidth;
  const uint8_t* below = screen + next * base::ScreenWidth;
  const LitColours& lit = beam_colours_[beam_of_row_[row]];
  const PackedLight* glow = glow_.data() + source * base::ScreenWidth;
  // Each Screen pixel's light: its beam's, the next row's beam's where the row reaches it, and
  // the glow around it, all linear, added in one; under twice LinearMax.
  const auto& encoded = encoded_;
  const auto encode = [&](PackedLight packed) {
    const Light3 light = WithinPhosphor({static_cast<uint32_t>(packed & 0x1FFF),
                                         static_cast<uint32_t>(packed >> 16 & 0x1FFF),
                                         static_cast<uint32_t>(packed >> 32 & 0x1FFF)});
    return 0xFF000000u | uint32_t{encoded[light.red]} << 16 | uint32_t{encoded[light.green]} << 8 |
           encoded[light.blue];
  };
  if (next == source) {
    for (int c = 0; c < base::ScreenWidth; ++c)
      column_[c] = encode(lit.light[in[c]] + glow[c]);
  } else {
    for (int c = 0; c < base::ScreenWidth; ++c)
      column_[c] = encode(lit.light[in[c]] + lit.next_light[below[c]] + glow[c]);
  }
  Fill(column_.data(), out);
  // The soft edge between two pixels mixes them as they are shown, a blur of the beam; between
  // two of one colour the fill is right but for the glow's slope across one Screen pixel.
  const std::vector<uint16_t>* edges = &RowEdges(screen, source);
  if (next != source) {
    if (edges_of_ != source * base::ScreenHeight + next) {
      edges_of_ = source * base::ScreenHeight + next;
      const std::vector<uint16_t>& next_edges = RowEdges(screen, next);
      edges_.clear();
      std::set_union(edges->begin(), edges->end(), next_edges.begin(), next_edges.end(),
                     std::back_inserter(edges_));
    }
    edges = &edges_;
  }
  for (const uint16_t x : *edges) {
    const ColumnMix mix = columns_[x];
    out[x] = Blend(column_[mix.left], column_[mix.left + 1], mix.right);
  }
}

const std::vector<uint16_t>& ScaledPicture::RowEdges(const uint8_t* screen, int y) {
  std::vector<uint16_t>& edges = row_edges_[y];
  if (!row_edges_valid_[y]) {
    row_edges_valid_[y] = true;
    const uint8_t* in = screen + y * base::ScreenWidth;
    edges.clear();
    for (const uint16_t x : mixed_) {
      const int left = columns_[x].left;
      if (colours_[in[left]] != colours_[in[left + 1]])
        edges.push_back(x);
    }
  }
  return edges;
}

void ScaledPicture::Fill(const uint32_t* column, uint32_t* out) const {
  switch (fill_width_) {
    case 1:
      return FillRuns<1>(column, out);
    case 2:
      return FillRuns<2>(column, out);
    case 3:
      return FillRuns<3>(column, out);
    case 4:
      return FillRuns<4>(column, out);
    case 5:
      return FillRuns<5>(column, out);
    case 6:
      return FillRuns<6>(column, out);
    case 7:
      return FillRuns<7>(column, out);
    case 8:
      return FillRuns<8>(column, out);
    case 12:
      return FillRuns<12>(column, out);
    case 16:
      return FillRuns<16>(column, out);
    default:
      for (int c = 0; c < base::ScreenWidth; ++c)
        std::fill(out + runs_[c], out + runs_[c + 1], column[c]);
  }
}

template <int Width>
void ScaledPicture::FillRuns(const uint32_t* column, uint32_t* out) const {
  // Each run is written Width long, at least the longest, with no test of its own length: the runs
  // after it write over what went past it. The last few, which would go past the picture's edge,
  // stop at their own ends. Held here: the writes through `out` could otherwise be to the members,
  // read again each time.
  const int full_length = full_length_runs_;
  const uint16_t* runs = runs_.data();
  int c = 0;
  for (; c < full_length; ++c) {
    const uint32_t colour = column[c];
    uint32_t* run = out + runs[c];
    for (int i = 0; i < Width; ++i)
      run[i] = colour;
  }
  for (; c < base::ScreenWidth; ++c)
    std::fill(out + runs_[c], out + runs_[c + 1], column[c]);
}

std::vector<RowSpan> ScaledPicture::Draw(const uint8_t* screen, const base::ArgbPalette& colours,
                                         const ScreenChanges& changes, uint8_t* pixels, int pitch) {
  if (!changes.Any())
    return {};
  TakeColours(colours);
  edges_of_ = -1;
  for (int y = 0; y < base::ScreenHeight; ++y)
    row_edges_valid_[y] = row_edges_valid_[y] && !changes.whole && !changes.rows[y];
  if (!beams_.empty())
    TakeGlow(screen);
  std::vector<RowSpan> spans;
  const std::size_t row_bytes = static_cast<std::size_t>(rect_.width) * sizeof(uint32_t);
  const uint32_t* previous =
      nullptr;  // the picture row above, when it shows the same pc::Screen row
  for (int row = 0; row < rect_.height; ++row) {
    const int source = source_y_[row];
    const bool changed = changes.whole || changes.rows[source] ||
                         (!beams_.empty() && (changes.rows[next_y_[row]] || glow_changed_[source]));
    if (!changed) {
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
        DrawScanlineRow(screen, row, out);
      }
    } else if (previous != nullptr && source_y_[row - 1] == source) {
      std::memcpy(out, previous, row_bytes);
    } else {
      ScaleRow(screen + source * base::ScreenWidth, colours, out);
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

}  // namespace host::picture
