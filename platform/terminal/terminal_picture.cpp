#include "platform/terminal/terminal_picture.h"

#include <algorithm>
#include <array>

#include "platform/pc/dac_levels.h"
#include "platform/pc/pc.h"

namespace pc {

namespace {

constexpr int RgbBytes = 3;
constexpr float UsualCellWidthToHeight = 0.5f;  // where the terminal gives no pixel sizes
constexpr int FourThreeHeight = ScreenWidth * 3 / 4;

using TermSequence = std::array<char, CHAFA_TERM_SEQ_LENGTH_MAX>;

void Append(std::string& out, const TermSequence& sequence, const char* end) {
  out.append(sequence.data(), end);
}

}  // namespace

CellArea FitPicture(const TerminalSize& size, Aspect aspect, bool image) {
  const int rows_free = std::max(image ? size.rows - 1 : size.rows, 1);
  gint columns = std::max(size.columns, 1);
  gint rows = rows_free;
  const float cell_ratio =
      size.cell_width_px > 0 && size.cell_height_px > 0
          ? static_cast<float>(size.cell_width_px) / static_cast<float>(size.cell_height_px)
          : UsualCellWidthToHeight;
  chafa_calc_canvas_geometry(ScreenWidth,
                             aspect == Aspect::FourThree ? FourThreeHeight : ScreenHeight, &columns,
                             &rows, cell_ratio, TRUE, FALSE);
  return {(size.columns - columns) / 2, (rows_free - rows) / 2, columns, rows};
}

TerminalPicture::TerminalPicture(const TerminalAbilities& abilities, const TerminalSize& size,
                                 Aspect aspect)
    : term_info_(abilities.term_info.get()),
      colours_(abilities.colours),
      image_(abilities.graphics != CHAFA_PIXEL_MODE_SYMBOLS && size.cell_width_px > 0 &&
             size.cell_height_px > 0),
      area_(FitPicture(size, aspect, image_)),
      rgb_(ScreenBytes * RgbBytes) {
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, area_.columns, area_.rows);
  chafa_canvas_config_set_canvas_mode(config, colours_);
  chafa_canvas_config_set_preprocessing_enabled(config, FALSE);  // the DAC's colours as they are
  if (image_) {
    chafa_canvas_config_set_pixel_mode(config, abilities.graphics);
    chafa_canvas_config_set_cell_geometry(config, size.cell_width_px, size.cell_height_px);
  } else {
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(symbols, abilities.symbols);
    chafa_canvas_config_set_symbol_map(config, symbols);
    chafa_symbol_map_unref(symbols);
  }
  canvas_ = chafa_canvas_new(config);
  chafa_canvas_config_unref(config);
}

TerminalPicture::~TerminalPicture() {
  chafa_canvas_unref(canvas_);
}

std::string TerminalPicture::Draw(const uint8_t* screen, const DacPalette& palette) {
  std::array<std::array<uint8_t, RgbBytes>, DacEntries> colours;
  for (int i = 0; i < DacEntries; ++i) {
    colours[i] = {Dac6To8(palette[i].red), Dac6To8(palette[i].green), Dac6To8(palette[i].blue)};
  }
  for (int p = 0; p < ScreenBytes; ++p) {
    std::copy_n(colours[screen[p]].data(), RgbBytes, &rgb_[p * RgbBytes]);
  }
  chafa_canvas_draw_all_pixels(canvas_, CHAFA_PIXEL_RGB8, rgb_.data(), ScreenWidth, ScreenHeight,
                               ScreenWidth * RgbBytes);

  std::string out;
  TermSequence sequence;
  const bool first = shown_.empty();
  if (first) {
    Append(out, sequence, chafa_term_info_emit_reset_attributes(term_info_, sequence.data()));
    Append(out, sequence, chafa_term_info_emit_clear(term_info_, sequence.data()));
  }
  if (image_) {
    shown_.resize(1);  // an image is sent whole every time
    Append(out, sequence,
           chafa_term_info_emit_cursor_to_pos(term_info_, sequence.data(), area_.left, area_.top));
    GString* image = chafa_canvas_print(canvas_, term_info_);
    out.append(image->str, image->len);
    g_string_free(image, TRUE);
  } else {
    AppendChangedCells(out);
  }
  return out;
}

void TerminalPicture::AppendChangedCells(std::string& out) {
  const bool whole = shown_.empty();
  shown_.resize(static_cast<std::size_t>(area_.columns) * area_.rows);
  TermSequence sequence;
  const Cell* pen = nullptr;  // the colours this output set last
  for (int y = 0; y < area_.rows; ++y) {
    bool cursor_here = false;  // the cursor stands at cell (x, y) after the last one written
    for (int x = 0; x < area_.columns; ++x) {
      Cell cell{chafa_canvas_get_char_at(canvas_, x, y), 0, 0};
      chafa_canvas_get_raw_colors_at(canvas_, x, y, &cell.foreground, &cell.background);
      Cell& held = shown_[static_cast<std::size_t>(y) * area_.columns + x];
      if (!whole && cell == held) {
        cursor_here = false;
        continue;
      }
      if (!cursor_here) {
        Append(out, sequence,
               chafa_term_info_emit_cursor_to_pos(term_info_, sequence.data(), area_.left + x,
                                                  area_.top + y));
        cursor_here = true;
      }
      if (pen == nullptr || pen->foreground != cell.foreground ||
          pen->background != cell.background)
        AppendColours(out, cell);
      std::array<gchar, 6> utf8;
      out.append(utf8.data(),
                 static_cast<std::size_t>(g_unichar_to_utf8(cell.symbol, utf8.data())));
      held = cell;
      pen = &held;
    }
  }
}

void TerminalPicture::AppendColours(std::string& out, const Cell& cell) const {
  TermSequence sequence;
  const auto level = [](gint rgb, int shift) { return static_cast<guint8>(rgb >> shift & 0xFF); };
  const auto pen = [](gint index) { return static_cast<guint8>(index); };
  char* end = sequence.data();
  switch (colours_) {
    case CHAFA_CANVAS_MODE_TRUECOLOR:
      end = chafa_term_info_emit_set_color_fgbg_direct(
          term_info_, sequence.data(), level(cell.foreground, 16), level(cell.foreground, 8),
          level(cell.foreground, 0), level(cell.background, 16), level(cell.background, 8),
          level(cell.background, 0));
      break;
    case CHAFA_CANVAS_MODE_INDEXED_240:
      end = chafa_term_info_emit_set_color_fgbg_256(term_info_, sequence.data(),
                                                    pen(cell.foreground), pen(cell.background));
      break;
    default:
      end = chafa_term_info_emit_set_color_fgbg_16(term_info_, sequence.data(),
                                                   pen(cell.foreground), pen(cell.background));
      break;
  }
  Append(out, sequence, end);
}

}  // namespace pc
