/*
 * Turns study mode's data into text: the lines an inspector shows for one pixel, and the note that
 * tells what holds the program. The pixel's lines start with the frame, value and colour; when it
 * shows a cell, the cell's own lines follow and redo its averaging in figures. Nothing here keeps
 * state, so each text depends on its arguments alone.
 */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backend/backend.h"

namespace host::backend {

namespace {

std::string SpeedText(int speed_eighths) {
  // The speed must be at least 1, as it is a divisor here: 2 gives 8 / 2, "1/4x", and 16 gives
  // "2x". Both divisions drop remainders, so only powers of two come out exact.
  if (speed_eighths < StudySpeedSteps)
    return "1/" + std::to_string(StudySpeedSteps / speed_eighths) + "x";
  return std::to_string(speed_eighths / StudySpeedSteps) + "x";
}

// The neighbours in the slope code's bit order, bit 7 first.
constexpr const char* NeighbourNames[] = {"NW", "N", "NE", "W", "E", "SW", "S", "SE"};

std::string Signed(int value) {
  return (value >= 0 ? "+" : "") + std::to_string(value);
}

std::vector<std::string> CellLines(const pc::CellInspection& cell) {
  if (!cell.interior)
    return {"border cell: read as a neighbour, never written"};
  char code[8];
  std::snprintf(code, sizeof code, "0x%02X", cell.code);
  std::vector<std::string> lines = {
      "slope code " + std::string(code) + ", n = " + std::to_string(cell.n),
      "read: own " + std::to_string(cell.own)};
  std::string counted;
  int listed = 0;
  for (int bit = 0; bit < 8; ++bit) {
    if ((cell.code & (0x80 >> bit)) == 0)
      continue;
    counted += std::string(listed % 4 == 0 ? "" : "  ") + NeighbourNames[bit] + " " +
               std::to_string(cell.neighbours[bit]);
    // Four neighbours fill a line, so code 0xFF gives two full lines; a shorter rest is added
    // after the loop.
    if (++listed % 4 == 0) {
      lines.push_back("  " + counted);
      counted.clear();
    }
  }
  if (!counted.empty())
    lines.push_back("  " + counted);
  lines.push_back("sum " + std::to_string(cell.sum) + ", bias " + Signed(cell.bias));
  // The bias goes in before the division, which truncates toward zero as the division tables do:
  // own 10, sum 50, bias -1 and n = 2 give 59 / 3 = 19.
  const int divided = (cell.own + cell.sum + cell.bias) / (cell.n + 1);
  std::string division = "(" + std::to_string(cell.own) + " + " + std::to_string(cell.sum) + " " +
                         (cell.bias < 0 ? "- " : "+ ") + std::to_string(std::abs(cell.bias)) +
                         ") / (" + std::to_string(cell.n) + " + 1) = " + std::to_string(divided);
  // A difference is taken as the clamp to a byte: own 0, sum 0, bias -1 and n = 0 give -1, shown
  // as clamped to 0.
  if (divided != cell.value)
    division += ", clamped to " + std::to_string(cell.value);
  lines.push_back(division);
  if (cell.stamps) {
    // A spark is named ahead of a flicker when both are set.
    lines.push_back(cell.spark     ? "stamped white by a spark this frame"
                    : cell.flicker ? "stamped white by a flicker this frame"
                                   : "not stamped this frame");
  }
  return lines;
}

}  // namespace

std::vector<std::string> InspectionLines(const PixelInspection& pixel) {
  char colour[40];
  const base::Rgb8 rgb = base::DacColour(pixel.colour);
  std::snprintf(colour, sizeof colour, "#%02X%02X%02X (DAC %d, %d, %d)", rgb.red, rgb.green,
                rgb.blue, pixel.colour.red, pixel.colour.green, pixel.colour.blue);
  std::vector<std::string> lines = {"frame " + std::to_string(pixel.frame) + ", pixel (" +
                                        std::to_string(pixel.x) + ", " + std::to_string(pixel.y) +
                                        ")",
                                    "value " + std::to_string(pixel.value) + ", colour " + colour};
  if (!pixel.cell) {
    lines.push_back("no cell: this row stays black");
    return lines;
  }
  const pc::CellInspection& cell = *pixel.cell;
  // Goes in second, between the frame line and the value line.
  lines.insert(lines.begin() + 1, "cell (" + std::to_string(cell.column) + ", " +
                                      std::to_string(cell.row) + "), index " +
                                      std::to_string(cell.index));
  for (std::string& line : CellLines(cell))
    lines.push_back(std::move(line));
  return lines;
}

std::string HeldNote(const ScreenState& state) {
  // Study mode's note takes precedence over a plain pause.
  if (state.study == nullptr)
    return state.paused ? "paused" : "";
  const StudyStatus& study = *state.study;
  std::string status = "frame " + std::to_string(study.frame) + " (study";
  if (study.playing)
    status += ", playing at " + SpeedText(study.speed_eighths);
  status += ")";
  // Typed digits may be empty, which still shows the prompt: "go to frame _".
  if (study.typed)
    status += " - go to frame " + *study.typed + "_";
  return status;
}

}  // namespace host::backend
