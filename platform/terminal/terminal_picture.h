// The Screen drawn into a terminal through the DAC palette, with chafa: character cells with
// colours, or an image where the terminal has an image protocol.
#pragma once

#include <chafa.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend/view_options.h"
#include "platform/pc/dac.h"
#include "platform/terminal/terminal_abilities.h"

namespace pc {

struct TerminalSize {
  int columns, rows;
  int cell_width_px, cell_height_px;  // 0 where the terminal does not tell
};

// Where the picture lies on the terminal, in character cells.
struct CellArea {
  int left, top, columns, rows;
  bool operator==(const CellArea&) const = default;
};

// The largest area of the terminal with the display's shape (4:3, or 16:10 for square pixels),
// centred. An image leaves the last row free, since an image that reaches it scrolls the screen.
CellArea FitPicture(const TerminalSize& size, Aspect aspect, bool image);

class TerminalPicture {
 public:
  // For one terminal size; a new size takes a new picture.
  TerminalPicture(const TerminalAbilities& abilities, const TerminalSize& size, Aspect aspect);
  ~TerminalPicture();
  TerminalPicture(const TerminalPicture&) = delete;
  TerminalPicture& operator=(const TerminalPicture&) = delete;

  // The bytes that take the terminal from the picture drawn last to this Screen: the cells that
  // changed, or the whole screen the first time.
  std::string Draw(const uint8_t* screen, const DacPalette& palette);

  const CellArea& area() const { return area_; }

 private:
  struct Cell {
    gunichar symbol;
    gint foreground, background;
    bool operator==(const Cell&) const = default;
  };

  void AppendChangedCells(std::string& out);
  void AppendColours(std::string& out, const Cell& cell) const;

  ChafaTermInfo* term_info_;
  ChafaCanvasMode colours_;
  bool image_;
  CellArea area_;
  ChafaCanvas* canvas_;
  std::vector<uint8_t> rgb_;
  std::vector<Cell> shown_;  // what the terminal holds; empty before the first draw
};

}  // namespace pc
