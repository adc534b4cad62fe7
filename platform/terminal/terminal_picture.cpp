/*
 * Works out the escape sequences that turn the picture a terminal holds into the next one. Draw
 * looks the screen's bytes up in the palette, lets the dither follow it, then has
 * AppendChangedCells compare the cells with shown_, the record of what the terminal was last told,
 * and write those that differ. The status line is wiped before the cells and written after them,
 * so it lies on top and what it covered comes back. Since shown_ and note_shown_ must match the
 * terminal, the output of each Draw has to reach it whole and in order.
 */
#include "platform/terminal/terminal_picture.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/base/palette.h"
#include "platform/base/screen.h"
#include "platform/base/text.h"
#include "platform/terminal/terminal_colours.h"

namespace host::terminal {

namespace {

constexpr int RgbBytes = 3;
constexpr float UsualCellWidthToHeight = 0.5f;  // where the terminal gives no pixel sizes
constexpr int FourThreeHeight = base::ScreenWidth * 3 / 4;

// The terminal holds what follows until the end, then shows it whole; terminals that do not
// know the mode ignore it.
constexpr std::string_view BeginSynchronizedUpdate = "\x1b[?2026h";
constexpr std::string_view EndSynchronizedUpdate = "\x1b[?2026l";

constexpr gunichar Space = ' ';
constexpr gunichar UpperHalfBlock = 0x2580;
constexpr gunichar NoSymbol = 0;  // a cell that the terminal no longer shows as it was drawn
// In true colour, levels this close are not told apart (the DAC itself steps by 4): keeping the
// colour the terminal already has saves most of the bytes of a picture's smooth gradients.
constexpr int TrueColourTolerance = 3;

using TermSequence = std::array<char, CHAFA_TERM_SEQ_LENGTH_MAX>;

void Append(std::string& out, const TermSequence& sequence, const char* end) {
  out.append(sequence.data(), end);
}

// Cut to the terminal's width as any line the programs write there; the swatch kept when it is
// all still there.
StatusLine Fitted(const StatusLine& status, int columns) {
  StatusLine fitted{base::FittedToWidth(status.text, static_cast<std::size_t>(columns))};
  // Cut text ends in an ellipsis of 3 bytes, which the swatch must not reach: at 10 with length 4
  // it survives a cut to 20 bytes (17 <= 20) but not one to 16.
  const std::size_t ellipsis = fitted.text.size() == status.text.size() ? 0 : 3;
  if (status.swatch && status.swatch->at + status.swatch->length + ellipsis <= fitted.text.size())
    fitted.swatch = status.swatch;
  return fitted;
}

// Black over light colours, white over dark ones: a cursor seen on any of them.
Rgb8 FarFrom(Rgb8 colour) {
  // The weights add up to 10000, so the sum compares with 10000 times a level: grey 128 gives
  // 1280000 and so white, grey 129 gives black, pure red (542130) white.
  const int light = 2126 * colour.red + 7152 * colour.green + 722 * colour.blue;
  return light > 10000 * 128 ? Rgb8{0, 0, 0} : Rgb8{255, 255, 255};
}

}  // namespace

CellArea FitPicture(const TerminalSize& size, backend::Aspect aspect) {
  const int rows_free = std::max(size.rows, 1);
  gint columns = std::max(size.columns, 1);
  gint rows = rows_free;
  const float cell_ratio =
      size.cell_width_px > 0 && size.cell_height_px > 0
          ? static_cast<float>(size.cell_width_px) / static_cast<float>(size.cell_height_px)
          : UsualCellWidthToHeight;
  // chafa takes the free space in `columns` and `rows` and cuts them down to the picture's shape;
  // TRUE lets the picture grow past its own size, FALSE keeps it from being stretched out of
  // shape.
  chafa_calc_canvas_geometry(
      base::ScreenWidth,
      aspect == backend::Aspect::FourThree ? FourThreeHeight : base::ScreenHeight, &columns, &rows,
      cell_ratio, TRUE, FALSE);
  return {(size.columns - columns) / 2, (rows_free - rows) / 2, columns, rows};
}

// term_info_ is a bare pointer, so the abilities' term info must outlive the picture. cells_ is
// sized from area_ and so relies on area_ being declared before it.
TerminalPicture::TerminalPicture(const TerminalAbilities& abilities, const TerminalSize& size,
                                 backend::Aspect aspect)
    : term_info_(abilities.term_info.get()),
      colours_(abilities.colours),
      area_(FitPicture(size, aspect)),
      terminal_columns_(std::max(size.columns, 1)),
      terminal_rows_(std::max(size.rows, 1)),
      cells_(std::make_unique<TerminalCells>(area_.columns, area_.rows)),
      rgb_(base::ScreenBytes * RgbBytes) {
  if (colours_ != CHAFA_CANVAS_MODE_TRUECOLOR) {
    dither_ = std::make_unique<PenDither>(colours_ == CHAFA_CANVAS_MODE_INDEXED_240
                                              ? PenDither::Pens::Cube256
                                              : PenDither::Pens::Basic16);
  }
}

std::string TerminalPicture::Draw(const uint8_t* screen, const base::DacPalette& palette,
                                  const StatusLine& status, std::optional<ScreenPixel> marked) {
  const base::Rgb8Palette colours = base::DacColours(palette);
  for (int p = 0; p < base::ScreenBytes; ++p) {
    const base::Rgb8& colour = colours[screen[p]];
    rgb_[p * RgbBytes] = colour.red;
    rgb_[p * RgbBytes + 1] = colour.green;
    rgb_[p * RgbBytes + 2] = colour.blue;
  }
  // Before any cell or swatch asks for a pen, as the pens depend on the palette.
  if (dither_)
    dither_->Follow(colours);
  const bool first = shown_.empty();
  // When the mark moves, Cell gives the old half its own colour again and the comparison with
  // shown_ redraws it.
  marked_half_ = marked ? std::optional(HalfOf(*marked)) : std::nullopt;
  const StatusLine note = Fitted(status, terminal_columns_);
  const bool note_changed = note != note_shown_;

  std::string out(BeginSynchronizedUpdate);
  TermSequence sequence;
  // Attributes are reset before the clear, since many terminals clear with the background colour
  // in force.
  if (first) {
    Append(out, sequence, chafa_term_info_emit_reset_attributes(term_info_, sequence.data()));
    Append(out, sequence, chafa_term_info_emit_clear(term_info_, sequence.data()));
  }
  // Must come before the cells: it marks those under the old note for AppendChangedCells to
  // redraw.
  if (note_changed && !note_shown_.text.empty())
    AppendNoteRemoved(out);
  const std::size_t before_picture = out.size();
  AppendChangedCells(out);
  // Again over any cells of the picture just drawn under it.
  if (!note.text.empty() && (note_changed || out.size() != before_picture))
    AppendNote(out, note);
  note_shown_ = note;
  if (out.size() == BeginSynchronizedUpdate.size())
    return {};
  out += EndSynchronizedUpdate;
  return out;
}

void TerminalPicture::AppendNote(std::string& out, const StatusLine& note) const {
  TermSequence sequence;
  const int row = terminal_rows_ - 1;
  Append(out, sequence, chafa_term_info_emit_cursor_to_pos(term_info_, sequence.data(), 0, row));
  Append(out, sequence, chafa_term_info_emit_reset_attributes(term_info_, sequence.data()));
  if (!note.swatch) {
    out += note.text;
    return;
  }
  const StatusLine::Swatch& swatch = *note.swatch;
  out.append(note.text, 0, swatch.at);
  std::optional<gint> pen;
  for (std::size_t i = 0; i < swatch.length; ++i) {
    const int x = static_cast<int>(swatch.at + i);
    const Rgb8 c = swatch.colour;
    // Dithered by place like the picture, so the pen can change from one column to the next; `pen`
    // saves repeating a colour already set.
    const gint colour = dither_ ? dither_->Pen(c, x, 2 * row)
                                : static_cast<gint>(c.red << 16 | c.green << 8 | c.blue);
    if (pen != colour)
      AppendColours(out, {Space, 0, colour}, false, true);
    pen = colour;
    out += ' ';
  }
  Append(out, sequence, chafa_term_info_emit_reset_attributes(term_info_, sequence.data()));
  out.append(note.text, swatch.at + swatch.length);
}

// Column first, then half row; with two halves to a cell the picture is 2 * rows high. Division
// rounds down, so a pixel within the Screen lands inside the area.
std::pair<int, int> TerminalPicture::HalfOf(const ScreenPixel& pixel) const {
  return {pixel.x * area_.columns / base::ScreenWidth,
          pixel.y * 2 * area_.rows / base::ScreenHeight};
}

void TerminalPicture::AppendNoteRemoved(std::string& out) {
  AppendNote(out, {std::string(note_shown_.text.size(), ' ')});
  // The picture's cells under it are drawn again.
  const int row = terminal_rows_ - 1 - area_.top;
  if (row < 0 || row >= area_.rows || shown_.empty())
    return;
  // The note starts at the terminal's column 0, the picture at area_.left: 20 bytes with left 5
  // mark the picture's columns 0 to 14. A note that ends before the picture gives an end of 0 or
  // less and marks none.
  const int end = std::min(static_cast<int>(note_shown_.text.size()) - area_.left, area_.columns);
  for (int x = 0; x < end; ++x)
    shown_[static_cast<std::size_t>(row) * area_.columns + x].symbol = NoSymbol;
}

void TerminalPicture::AppendChangedCells(std::string& out) {
  // Taken before the resize, as the new empty cells must be written, not compared.
  const bool whole = shown_.empty();
  shown_.resize(static_cast<std::size_t>(area_.columns) * area_.rows);
  cells_->Update(rgb_.data());
  TermSequence sequence;
  std::optional<gint> pen_foreground, pen_background;  // as this output set them last
  for (int y = 0; y < area_.rows; ++y) {
    bool cursor_here = false;  // the cursor stands at cell (x, y) after the last one written
    for (int x = 0; x < area_.columns; ++x) {
      TerminalCell cell = Cell(x, y);
      TerminalCell& held = shown_[static_cast<std::size_t>(y) * area_.columns + x];
      const bool foreground_seen = cell.symbol != Space;
      // Under a space the foreground is not seen, so a change in it alone costs nothing.
      if (!whole && cell.symbol == held.symbol &&
          (!foreground_seen || Near(cell.foreground, held.foreground)) &&
          Near(cell.background, held.background)) {
        // The cursor stays behind the last cell written, so the next changed one needs a move; a
        // run of changed cells needs only one.
        cursor_here = false;
        continue;
      }
      if (!cursor_here) {
        Append(out, sequence,
               chafa_term_info_emit_cursor_to_pos(term_info_, sequence.data(), area_.left + x,
                                                  area_.top + y));
        cursor_here = true;
      }
      const bool set_foreground =
          foreground_seen && !(pen_foreground && Near(*pen_foreground, cell.foreground));
      const bool set_background = !(pen_background && Near(*pen_background, cell.background));
      AppendColours(out, cell, set_foreground, set_background);
      // A colour close to the pen's is shown with the pen, and the cell then records the pen's
      // colour. So `held` is what the terminal was told, and small steps cannot add up: with 100
      // held, a level of 102 is left as it is, and a later 104 is still compared with 100, differs
      // by 4 and is written.
      if (set_foreground)
        pen_foreground = cell.foreground;
      else if (pen_foreground)
        cell.foreground = *pen_foreground;
      if (set_background)
        pen_background = cell.background;
      else if (pen_background)
        cell.background = *pen_background;
      std::array<gchar, 6> utf8;
      out.append(utf8.data(),
                 static_cast<std::size_t>(g_unichar_to_utf8(cell.symbol, utf8.data())));
      held = cell;
    }
  }
}

// Pens are indexes, where neighbouring numbers say nothing of likeness, so they must be equal. In
// true colour each level is compared on its own: 3 apart is alike, 4 is not.
bool TerminalPicture::Near(gint a, gint b) const {
  if (colours_ != CHAFA_CANVAS_MODE_TRUECOLOR)
    return a == b;
  for (int shift : {16, 8, 0}) {
    if (std::abs((a >> shift & 0xFF) - (b >> shift & 0xFF)) > TrueColourTolerance)
      return false;
  }
  return true;
}

TerminalCell TerminalPicture::Cell(int x, int y) {
  Rgb8 top = cells_->Half(x, 2 * y), bottom = cells_->Half(x, 2 * y + 1);
  // Marked before the pens are chosen, so the cursor's black or white goes through the dither like
  // the rest.
  if (marked_half_ && marked_half_->first == x) {
    if (marked_half_->second == 2 * y)
      top = FarFrom(top);
    else if (marked_half_->second == 2 * y + 1)
      bottom = FarFrom(bottom);
  }
  TerminalCell cell{UpperHalfBlock, 0, 0};
  if (dither_) {
    cell.foreground = dither_->Pen(top, x, 2 * y);
    cell.background = dither_->Pen(bottom, x, 2 * y + 1);
  } else {
    const auto rgb = [](Rgb8 c) { return static_cast<gint>(c.red << 16 | c.green << 8 | c.blue); };
    cell.foreground = rgb(top);
    cell.background = rgb(bottom);
  }
  // Compared as the terminal is told them, so two colours that dither to one pen also make a
  // space.
  if (cell.foreground == cell.background)
    cell.symbol = Space;  // the background alone: fewer bytes
  return cell;
}

void TerminalPicture::AppendColours(std::string& out, const TerminalCell& cell, bool foreground,
                                    bool background) const {
  if (!foreground && !background)
    return;
  TermSequence sequence;
  const auto level = [](gint rgb, int shift) { return static_cast<guint8>(rgb >> shift & 0xFF); };
  const auto pen = [](gint index) { return static_cast<guint8>(index); };
  const gint fg = cell.foreground, bg = cell.background;
  gchar* at = sequence.data();
  gchar* end = at;
  // One sequence sets both colours where both are asked for. `fg` and `bg` are packed levels, red
  // highest, in true colour and pen numbers in the other modes.
  switch (colours_) {
    case CHAFA_CANVAS_MODE_TRUECOLOR:
      end = !background   ? chafa_term_info_emit_set_color_fg_direct(term_info_, at, level(fg, 16),
                                                                     level(fg, 8), level(fg, 0))
            : !foreground ? chafa_term_info_emit_set_color_bg_direct(term_info_, at, level(bg, 16),
                                                                     level(bg, 8), level(bg, 0))
                          : chafa_term_info_emit_set_color_fgbg_direct(
                                term_info_, at, level(fg, 16), level(fg, 8), level(fg, 0),
                                level(bg, 16), level(bg, 8), level(bg, 0));
      break;
    case CHAFA_CANVAS_MODE_INDEXED_240:
      end = !background ? chafa_term_info_emit_set_color_fg_256(term_info_, at, pen(fg))
            : !foreground
                ? chafa_term_info_emit_set_color_bg_256(term_info_, at, pen(bg))
                : chafa_term_info_emit_set_color_fgbg_256(term_info_, at, pen(fg), pen(bg));
      break;
    default:
      end = !background ? chafa_term_info_emit_set_color_fg_16(term_info_, at, pen(fg))
            : !foreground
                ? chafa_term_info_emit_set_color_bg_16(term_info_, at, pen(bg))
                : chafa_term_info_emit_set_color_fgbg_16(term_info_, at, pen(fg), pen(bg));
      break;
  }
  Append(out, sequence, end);
}

}  // namespace host::terminal
