/*
 * Turns Alt and arrow events into the place of an inspection cursor, and a held frame with its
 * inspected pixel into one status line. StudyCursor keeps the modifiers, the place and whether it
 * is shown, and inspects nothing itself. StudyStatusLine takes a finished inspection and appends
 * its parts from left to right, with Why spelling out an interior cell's arithmetic.
 */
#include "platform/terminal/terminal_study.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/base/palette.h"

namespace host::terminal {

namespace {

// Compares addresses, not names, so `key` has to be the very entry FindKey points to; a copy of it
// matches nothing.
bool Is(const base::PcKey& key, std::string_view name) {
  return &key == base::FindKey(name);
}

std::string Pair(int a, int b) {
  return std::to_string(a) + "," + std::to_string(b);
}

// The slope code's neighbours as three rows of three, north-west first: '#' for one that counts,
// '.' for one that does not, 'o' for the cell itself.
std::string CodeMark(uint8_t code) {
  std::string mark;
  // Bit 7 is the north-west and the bits fall in reading order; the middle cell uses up none. 0x81
  // gives "#../.o./..#".
  int bit = 7;
  for (int row = 0; row < 3; ++row) {
    if (row > 0)
      mark += '/';
    for (int column = 0; column < 3; ++column) {
      if (row == 1 && column == 1)
        mark += 'o';
      else
        mark += (code >> bit--) & 1 ? '#' : '.';
    }
  }
  return mark;
}

std::string Signed(int number) {
  return (number < 0 ? "-" : "+") + std::to_string(number < 0 ? -number : number);
}

// Why an interior cell has its value: the division first, which a line cut short keeps longest,
// then the neighbours that count and the values read from them.
std::string Why(const pc::CellInspection& cell) {
  // The cell itself counts in the divisor, so an n of 0 still divides by 1. Own 10, sum 50, bias
  // -1 and n 4 give "(10+50-1)/5=11", the fraction dropped.
  const int quotient = (cell.own + cell.sum + cell.bias) / (cell.n + 1);
  std::string text = "(" + std::to_string(cell.own) + "+" + std::to_string(cell.sum) +
                     Signed(cell.bias) + ")/" + std::to_string(cell.n + 1) + "=" +
                     std::to_string(quotient);
  if (quotient != cell.value)
    text += " clamped to " + std::to_string(cell.value);
  text += "  n " + std::to_string(cell.n) + " " + CodeMark(cell.code);
  std::string read;
  // neighbours[0] goes with 0x80, the same north-west first order as in CodeMark.
  for (int bit = 0; bit < 8; ++bit) {
    if ((cell.code & (0x80 >> bit)) != 0)
      read += (read.empty() ? "" : "+") + std::to_string(cell.neighbours[bit]);
  }
  if (!read.empty())
    text += "  read " + read + "=" + std::to_string(cell.sum);
  return text;
}

}  // namespace

// Modifiers are followed outside study mode too, so an Alt already held when it begins counts.
// Their own events still return false, as they are no arrow.
bool StudyCursor::Key(const base::PcKey& key, base::KeyAction action, bool studying) {
  const bool down = action == base::KeyAction::Press;
  if (Is(key, "LAlt") || Is(key, "RAlt"))
    alt_ = down;
  else if (Is(key, "LShift") || Is(key, "RShift"))
    shift_ = down;
  if (!studying || !alt_)
    return false;
  int dx = 0, dy = 0;
  if (Is(key, "Left"))
    dx = -1;
  else if (Is(key, "Right"))
    dx = 1;
  else if (Is(key, "Up"))
    dy = -1;
  else if (Is(key, "Down"))
    dy = 1;
  else
    return false;
  if (down) {
    // The first press shows the cursor where it stood.
    const int step = !shown_ ? 0 : shift_ ? CursorStepsOfShift : 1;
    // With Shift, a step right from x 315 reaches 325 and is held at 319 on the 320-wide Screen.
    at_.x = std::clamp(at_.x + dx * step, 0, base::ScreenWidth - 1);
    at_.y = std::clamp(at_.y + dy * step, 0, base::ScreenHeight - 1);
    shown_ = true;
  }
  return true;
}

std::optional<ScreenPixel> StudyCursor::at() const {
  return shown_ ? std::optional(at_) : std::nullopt;
}

StatusLine StudyStatusLine(const backend::ScreenState& state,
                           const std::optional<backend::PixelInspection>& pixel,
                           bool cursor_shown) {
  const std::string held = backend::HeldNote(state);
  if (!cursor_shown)
    return {held + "  Alt+arrows: inspect a pixel"};
  if (!pixel)
    return {held};
  StatusLine line{held + "  "};
  std::string& text = line.text;
  const std::optional<pc::CellInspection>& cell = pixel->cell;
  // The pixel's place is left out when it equals the cell's: pixel 5,7 in cell 5,7 prints only the
  // cell.
  if (!cell || cell->column != pixel->x || cell->row != pixel->y)
    text += "pixel " + Pair(pixel->x, pixel->y) + " ";
  if (cell)
    text += "cell " + Pair(cell->column, cell->row) + " #" + std::to_string(cell->index) + " ";
  text += "v " + std::to_string(pixel->value) + " ";
  // The swatch starts at the text's present end and covers the two spaces appended next, so
  // nothing may be added between these two steps.
  line.swatch = StatusLine::Swatch{text.size(), 2, base::DacColour(pixel->colour)};
  text += "  ";
  if (!cell)
    text += "  no cell";
  else if (!cell->interior)
    text += "  border: read, never written";
  else
    text += std::string(cell->spark     ? "  stamped by a spark"
                        : cell->flicker ? "  stamped by a flicker"
                                        : "") +
            "  " + Why(*cell);
  const base::DacEntry& dac = pixel->colour;
  text += "  DAC " + Pair(dac.red, dac.green) + "," + std::to_string(dac.blue);
  return line;
}

}  // namespace host::terminal
