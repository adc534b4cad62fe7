// The Screen as character cells with colours, made by chafa one row of cells at a time, so that a
// row is made again only when a pixel it shows has changed.
#pragma once

#include <chafa.h>

#include <cstdint>
#include <vector>

#include "platform/terminal/terminal_abilities.h"

namespace pc {

struct TerminalCell {
  gunichar symbol;
  gint foreground, background;  // 0xRRGGBB, or a pen number where chafa picks the colours
  bool operator==(const TerminalCell&) const = default;
};

class TerminalCells {
 public:
  TerminalCells(const TerminalAbilities& abilities, int columns, int rows);
  ~TerminalCells();
  TerminalCells(const TerminalCells&) = delete;
  TerminalCells& operator=(const TerminalCells&) = delete;

  // Makes the rows of cells whose pixels differ from those of the last call (all of them the first
  // time) from `rgb`, the Screen in 8-bit red, green, blue; true for the rows made.
  const std::vector<bool>& Update(const uint8_t* rgb);
  TerminalCell At(int column, int row) const;

 private:
  // A Screen row's part in one pixel row of the cells, in 1/256.
  struct Tap {
    int screen_row, weight;
  };

  void MakeRow(int row, const uint8_t* rgb);

  int rows_;
  std::vector<ChafaCanvas*> canvases_;  // one for each row of cells
  std::vector<std::vector<Tap>> taps_;  // for each pixel row of the cells, top down
  std::vector<uint8_t> rgb_made_;       // the Screen the cells were made from
  std::vector<bool> made_;
  std::vector<uint8_t> row_pixels_;
};

}  // namespace pc
