// The Screen as half-block cells: each character cell of the picture shows two colours, one
// above the other (the upper half block), and each half the light of the Screen's pixels it
// covers.
#pragma once

#include <chafa.h>

#include <cstdint>
#include <vector>

#include "platform/terminal/terminal_colours.h"

namespace host::terminal {

struct TerminalCell {
  gunichar symbol;
  gint foreground, background;  // 0xRRGGBB in true colour, else a pen number
  bool operator==(const TerminalCell&) const = default;
};

class TerminalCells {
 public:
  TerminalCells(int columns, int rows);

  // Makes every half's colour from `rgb`, the Screen in 8-bit red, green, blue.
  void Update(const uint8_t* rgb);
  // Half row 2 * row is the top half of the cells of `row`, 2 * row + 1 their bottom half.
  Rgb8 Half(int column, int half_row) const {
    return halves_[static_cast<std::size_t>(half_row) * columns_ + column];
  }

 private:
  // One Screen row's or column's part in a half: how much of the half it covers.
  struct Tap {
    int at, weight;
  };

  int columns_;
  std::vector<std::vector<Tap>> row_taps_;     // for each half row, top down
  std::vector<std::vector<Tap>> column_taps_;  // for each column of cells
  std::vector<Rgb8> halves_;
  std::vector<Tap> taps_seen_;  // one half row's taps less the gaps
  std::vector<int> band_;       // its sums down the pc::Screen's columns
};

}  // namespace host::terminal
