/*
 * Turns captured terminal text into rows of cells, then answers questions about their colours.
 * ReadPane walks the bytes once, carrying the current foreground and background, which ApplySgr
 * changes at each colour sequence, and stamps them on every character it stores. The other
 * functions work on those rows, which may differ in length.
 */
#include "pane_cells.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace flowtest {

namespace {

// The colours xterm gives the 256 indexed colours: 16 named ones, a 6x6x6 cube, 24 greys.
Rgb IndexedColour(int index) {
  static constexpr std::array<Rgb, 16> named = {{{0, 0, 0},
                                                 {205, 0, 0},
                                                 {0, 205, 0},
                                                 {205, 205, 0},
                                                 {0, 0, 238},
                                                 {205, 0, 205},
                                                 {0, 205, 205},
                                                 {229, 229, 229},
                                                 {127, 127, 127},
                                                 {255, 0, 0},
                                                 {0, 255, 0},
                                                 {255, 255, 0},
                                                 {92, 92, 255},
                                                 {255, 0, 255},
                                                 {0, 255, 255},
                                                 {255, 255, 255}}};
  // Levels of one cube channel. Index 196 gives i = 180, whose base-6 digits are 5, 0 and 0, so
  // the colour is {255, 0, 0}.
  static constexpr std::array<int, 6> cube = {0, 95, 135, 175, 215, 255};
  if (index < 16)
    return named[index];
  if (index < 232) {
    const int i = index - 16;
    return {cube[i / 36], cube[i / 6 % 6], cube[i % 6]};
  }
  // The greys run from 8 at index 232 to 238 at index 255.
  const int grey = 8 + 10 * (index - 232);
  return {grey, grey, grey};
}

std::vector<int> Parameters(const std::string& text) {
  std::vector<int> numbers;
  std::size_t start = 0;
  // The `<=` lets an empty text yield one 0, so a bare ESC[m acts as a reset. A missing number is
  // 0 as well: "1;" gives {1, 0}.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find_first_of(";:", start), text.size());
    int value = 0;
    std::from_chars(text.data() + start, text.data() + end, value);
    numbers.push_back(value);
    start = end + 1;
  }
  return numbers;
}

// Applies the codes from left to right, changing only colours; others, such as bold, are passed
// over. The basic codes pick entries 0 to 7 and the bright ones 8 to 15: 41 sets background 1, 91
// sets foreground 9. A 38 or 48 with too few numbers after it changes nothing.
void ApplySgr(const std::string& parameters, std::optional<Rgb>& fg, std::optional<Rgb>& bg) {
  const std::vector<int> p = Parameters(parameters);
  for (std::size_t i = 0; i < p.size(); ++i) {
    const int code = p[i];
    std::optional<Rgb>* target =
        code == 38 || (code >= 30 && code <= 37) || (code >= 90 && code <= 97) || code == 39 ? &fg
                                                                                             : &bg;
    if (code == 0) {
      fg.reset();
      bg.reset();
    } else if (code == 39 || code == 49) {
      target->reset();
    } else if ((code == 38 || code == 48) && i + 2 < p.size() && p[i + 1] == 5) {
      *target = IndexedColour(p[i + 2]);
      // Steps over the numbers just used. Otherwise the 31 in 38;5;31 would be read again as the
      // code for red.
      i += 2;
    } else if ((code == 38 || code == 48) && i + 4 < p.size() && p[i + 1] == 2) {
      *target = Rgb{p[i + 2], p[i + 3], p[i + 4]};
      i += 4;
    } else if ((code >= 30 && code <= 37) || (code >= 40 && code <= 47)) {
      *target = IndexedColour(code % 10);
    } else if ((code >= 90 && code <= 97) || (code >= 100 && code <= 107)) {
      *target = IndexedColour(8 + code % 10);
    }
  }
}

}  // namespace

PaneCells ReadPane(const std::string& capture) {
  PaneCells rows(1);
  // Kept outside the loop because a colour stays in force across line ends until a sequence
  // changes it.
  std::optional<Rgb> fg, bg;
  for (std::size_t i = 0; i < capture.size();) {
    const char c = capture[i];
    if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else if (c == '\x1b' && i + 1 < capture.size() && capture[i + 1] == '[') {
      // Sequences ending in a letter other than m are skipped whole; one with no final letter ends
      // the reading.
      const std::size_t end = capture.find_first_of("ABCDEFGHJKSTfmsu", i + 2);
      if (end == std::string::npos)
        break;
      if (capture[end] == 'm')
        ApplySgr(capture.substr(i + 2, end - i - 2), fg, bg);
      i = end + 1;
    } else {
      // The first byte of a UTF-8 character tells its length: 0xE2 starts one of three bytes.
      std::size_t length = 1;
      const auto lead = static_cast<unsigned char>(c);
      if (lead >= 0xF0)
        length = 4;
      else if (lead >= 0xE0)
        length = 3;
      else if (lead >= 0xC0)
        length = 2;
      rows.back().push_back({capture.substr(i, length), fg, bg});
      i += length;
    }
  }
  // Drops the empty row opened by a final newline. Rows holding only spaces stay.
  while (!rows.empty() && rows.back().empty())
    rows.pop_back();
  return rows;
}

int CountColouredCells(const PaneCells& cells, const std::function<bool(const Rgb&)>& wanted) {
  int count = 0;
  for (const auto& row : cells) {
    for (const PaneCell& cell : row) {
      // A space shows no foreground. A cell whose two colours are both wanted still counts once.
      const bool shows_foreground = cell.text != " " && cell.foreground;
      if ((cell.background && wanted(*cell.background)) ||
          (shows_foreground && wanted(*cell.foreground)))
        ++count;
    }
  }
  return count;
}

std::optional<CellBox> PaintedBox(const PaneCells& cells) {
  int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
  for (int y = 0; y < static_cast<int>(cells.size()); ++y) {
    for (int x = 0; x < static_cast<int>(cells[y].size()); ++x) {
      if (cells[y][x].Painted()) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  // `right` is still -1 when no painted cell was met.
  if (right < 0)
    return std::nullopt;
  return CellBox{left, top, right - left + 1, bottom - top + 1};
}

bool OnlyBoxPainted(const PaneCells& cells, const CellBox& box) {
  // Cells absent from the capture would go unnoticed in the loop below, which visits only existing
  // ones, so the box must first fit.
  if (static_cast<int>(cells.size()) < box.top + box.rows)
    return false;
  for (int y = box.top; y < box.top + box.rows; ++y) {
    if (static_cast<int>(cells[y].size()) < box.left + box.columns)
      return false;
  }
  for (int y = 0; y < static_cast<int>(cells.size()); ++y) {
    for (int x = 0; x < static_cast<int>(cells[y].size()); ++x) {
      const bool inside =
          x >= box.left && x < box.left + box.columns && y >= box.top && y < box.top + box.rows;
      // Outside the box an uncoloured letter fails too, since Blank wants a plain space.
      if (inside ? !cells[y][x].Painted() : !cells[y][x].Blank())
        return false;
    }
  }
  return true;
}

bool IsPaletteRed(const Rgb& c) {
  // {205, 0, 0} passes; {255, 95, 95} does not, as 95 * 4 is 380.
  return c.red >= 95 && c.green * 4 <= c.red && c.blue * 4 <= c.red;
}

bool IsPaletteYellow(const Rgb& c) {
  // {205, 205, 0} passes, while white fails because its blue equals its green.
  return c.red >= 200 && c.green >= 128 && c.blue < c.green;
}

}  // namespace flowtest
