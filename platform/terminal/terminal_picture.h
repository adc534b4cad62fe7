// The Screen drawn into a terminal through the DAC palette, with chafa: character cells with
// colours, in every terminal, also those with an image protocol (kitty's, sixel): measured there,
// images came at 7 to 16 a second for many times the processor, cells at the full 30.
#pragma once

#include <chafa.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend/view_options.h"
#include "platform/base/palette.h"
#include "platform/terminal/terminal_abilities.h"
#include "platform/terminal/terminal_cells.h"
#include "platform/terminal/terminal_colours.h"

namespace host::terminal {

struct TerminalSize {
  int columns, rows;
  int cell_width_px, cell_height_px;  // 0 where the terminal does not tell
};

// Where the picture lies on the terminal, in character cells.
struct CellArea {
  int left, top, columns, rows;
  bool operator==(const CellArea&) const = default;
};

// What stands at the start of the terminal's last line, over the picture: plain text, and in it
// a swatch of one colour.
struct StatusLine {
  struct Swatch {
    std::size_t at, length;  // the bytes of `text` (spaces) that show the colour
    Rgb8 colour;
    bool operator==(const Swatch&) const = default;
  };
  std::string text;
  std::optional<Swatch> swatch = std::nullopt;
  bool operator==(const StatusLine&) const = default;
};

// A pixel of the pc::Screen.
struct ScreenPixel {
  int x, y;
  bool operator==(const ScreenPixel&) const = default;
};

// The largest area of the terminal with the display's shape (4:3, or 16:10 for square pixels),
// centred.
CellArea FitPicture(const TerminalSize& size, backend::Aspect aspect);

class TerminalPicture {
 public:
  // For one terminal size; a new size takes a new picture.
  TerminalPicture(const TerminalAbilities& abilities, const TerminalSize& size,
                  backend::Aspect aspect);
  TerminalPicture(const TerminalPicture&) = delete;
  TerminalPicture& operator=(const TerminalPicture&) = delete;

  // The bytes that take the terminal from the picture drawn last to this Screen: the cells that
  // changed, or the whole screen the first time; empty when nothing changed. The terminal is
  // asked to show them at once, so that it never shows half of one picture over another.
  // `status`, when not empty, stands on the terminal's last line, cut to its width; once it is
  // gone what it covered is drawn again. The half cell that shows `marked` is drawn in colours
  // far from its own, a cursor on the picture.
  std::string Draw(const uint8_t* screen, const base::DacPalette& palette,
                   const StatusLine& status = {}, std::optional<ScreenPixel> marked = {});

  const CellArea& area() const { return area_; }

 private:
  void AppendChangedCells(std::string& out);
  void AppendNote(std::string& out, const StatusLine& note) const;
  void AppendNoteRemoved(std::string& out);
  // The half row and the column of the cells that show a pixel.
  std::pair<int, int> HalfOf(const ScreenPixel& pixel) const;
  // The cell at (x, y) of the picture as the terminal is told it: in true colour the colours of
  // its halves, else their pens; a space where both halves are alike.
  TerminalCell Cell(int x, int y);
  // True when the terminal shows the two colours alike.
  bool Near(gint a, gint b) const;
  // Sets the pens that are asked for to the cell's colours.
  void AppendColours(std::string& out, const TerminalCell& cell, bool foreground,
                     bool background) const;

  ChafaTermInfo* term_info_;
  ChafaCanvasMode colours_;
  CellArea area_;
  int terminal_columns_, terminal_rows_;
  std::unique_ptr<TerminalCells> cells_;
  std::unique_ptr<PenDither> dither_;  // in 256 or 16 colours
  std::vector<uint8_t> rgb_;
  std::vector<TerminalCell> shown_;  // what the terminal holds; empty before the first draw
  StatusLine note_shown_;
  std::optional<std::pair<int, int>> marked_half_;  // column and half row
};

}  // namespace host::terminal
