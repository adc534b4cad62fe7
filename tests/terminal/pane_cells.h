// The cells of a captured tmux pane: each one's character and colours.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace flowtest {

struct Rgb {
  int red, green, blue;
  bool operator==(const Rgb&) const = default;
};

struct PaneCell {
  std::string text;                           // one character, UTF-8
  std::optional<Rgb> foreground, background;  // none for the terminal's default

  bool Blank() const { return text == " " && !foreground && !background; }
  bool Painted() const { return foreground || background; }
};

using PaneCells = std::vector<std::vector<PaneCell>>;  // rows of cells

// Reads the output of capture-pane -p -e -N.
PaneCells ReadPane(const std::string& capture);

// The cells with a colour that `wanted` accepts, counting the background, and the foreground
// where a symbol shows it.
int CountColouredCells(const PaneCells& cells, const std::function<bool(const Rgb&)>& wanted);

struct CellBox {
  int left, top, columns, rows;
  bool operator==(const CellBox&) const = default;
};

// The smallest box around every painted cell; none when no cell is painted.
std::optional<CellBox> PaintedBox(const PaneCells& cells);
// True when every cell inside `box` is painted and every cell outside is blank.
bool OnlyBoxPainted(const PaneCells& cells, const CellBox& box);

// The palette's colours as the programs load it.
bool IsPaletteRed(const Rgb& c);     // red alone
bool IsPaletteYellow(const Rgb& c);  // red and green, less blue

}  // namespace flowtest
