// The Screen scaled into a surface's 32-bit pixels in one of the looks, drawing again only the
// rows whose Screen rows changed.
#pragma once

#include <array>
#include <cstdint>
#include <tuple>
#include <vector>

#include "platform/backend/view_options.h"
#include "platform/base/argb_palette.h"
#include "platform/base/screen.h"
#include "platform/picture/glow.h"
#include "platform/picture/picture_looks.h"
#include "platform/picture/pixel_rect.h"
#include "platform/picture/screen_record.h"

namespace host::picture {

// Surface rows [y, y + height) that were drawn.
struct RowSpan {
  int y, height;
  bool operator==(const RowSpan&) const = default;
};

class ScaledPicture {
 public:
  explicit ScaledPicture(backend::Look look = backend::Look::Sharp)
      : look_(look), encoded_(EncodedLevels()) {}

  // Where the picture goes in the surface; the next Draw must be whole.
  void Place(PixelRect rect);
  const PixelRect& rect() const { return rect_; }

  // Writes the picture's rows whose Screen rows are among `changes` into `pixels`, the surface's
  // rows `pitch` bytes apart, in `colours` (one 32-bit pixel per palette entry, red in bits 16 to
  // 23). Returns the spans of surface rows written, top to bottom.
  std::vector<RowSpan> Draw(const uint8_t* screen, const base::ArgbPalette& colours,
                            const ScreenChanges& changes, uint8_t* pixels, int pitch);

 private:
  // One Screen row across the picture's width, its columns mixed as the look mixes them.
  void ScaleRow(const uint8_t* in, const base::ArgbPalette& colours, uint32_t* out);
  // Row `row` of the CRT look: its Screen rows in the light of its beam, with their glow.
  void DrawScanlineRow(const uint8_t* screen, int row, uint32_t* out);
  // The glow of `screen`, and which Screen rows' glow changed, into glow_changed_.
  void TakeGlow(const uint8_t* screen);
  // Every column of the picture as its first Screen column, coloured `column` (one colour for
  // each Screen column).
  void Fill(const uint32_t* column, uint32_t* out) const;
  // row_edges_[y], made again if it is not valid.
  const std::vector<uint16_t>& RowEdges(const uint8_t* screen, int y);
  template <int Width>
  void FillRuns(const uint32_t* column, uint32_t* out) const;
  // The column `x` of Screen row `in` that mixes two of its pixels, in linear light.
  uint32_t Mixed(const uint8_t* in, const base::ArgbPalette& colours, int x) const;
  void TakeColours(const base::ArgbPalette& colours);

  // A light of the CRT look's rows: of their Screen row, and of the next one's scanlines.
  struct Beam {
    std::array<uint16_t, 256> light, next_light;
    bool operator<(const Beam& other) const {
      return std::tie(light, next_light) < std::tie(other.light, other.next_light);
    }
  };
  // A beam's light for each palette entry.
  struct LitColours {
    std::array<PackedLight, base::DacEntries> light, next_light;
  };

  backend::Look look_;
  const std::array<uint8_t, LinearMax + 1>& encoded_;
  PixelRect rect_{};
  std::vector<ColumnMix> columns_;  // for each column of the picture
  // The picture's columns whose first Screen column is c are [runs_[c], runs_[c + 1]).
  std::vector<uint16_t> runs_;
  int fill_width_ = 0;           // each run written as wide, the longest or a little more
  int full_length_runs_ = 0;     // the first runs, which may be written fill_width_ wide
  std::vector<uint16_t> mixed_;  // the columns that mix two pc::Screen columns
  std::array<uint32_t, base::ScreenWidth>
      column_{};  // the row being drawn, one colour a pc::Screen column
  // Of the mixed columns, those whose two Screen columns differ in colour in each Screen row,
  // kept until the row changes; only these are blended.
  std::array<std::vector<uint16_t>, base::ScreenHeight> row_edges_;
  std::array<bool, base::ScreenHeight> row_edges_valid_{};
  // Those of either of the Screen rows that edges_of_ names (the CRT look's row and next row).
  std::vector<uint16_t> edges_;
  int edges_of_ = -1;
  std::vector<uint16_t> source_y_;  // for each row of the picture, its pc::Screen row
  // The CRT look's: for each row of the picture, the Screen row below whose scanlines it reaches
  // into (its own where it does not), and which of the beam's lights it has; the lights.
  std::vector<uint16_t> next_y_;
  std::vector<uint16_t> beam_of_row_;
  std::vector<int>
      same_as_;  // for each row, an earlier one of the same pc::Screen rows and light; or -1
  std::vector<Beam> beams_;
  std::vector<LitColours> beam_colours_;
  Glow glow_maker_;
  GlowLight glow_, next_glow_;
  std::array<bool, base::ScreenHeight> glow_changed_{};
  base::ArgbPalette colours_{};  // those the tables below were made for
  bool colours_valid_ = false;
  LinearPalette linear_{};
};

}  // namespace host::picture
