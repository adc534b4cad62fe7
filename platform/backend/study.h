// What study mode tells a back end: the frame held and how it moves on, for its title and its
// displays; and what a pixel of that frame is made of, for an inspector.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/palette.h"
#include "platform/pc/study_data.h"

namespace host::backend {

inline constexpr uint64_t LastStudyFrame = 999999999;  // the largest G can be given
inline constexpr int StudySpeedSteps = 8;  // the speed is counted in eighths of 70 frames a second

struct StudyStatus {
  uint64_t frame = 1;  // the frame the Screen holds, exactly
  bool playing = false;
  int speed_eighths = StudySpeedSteps;  // while playing: 1 (70/8 a second) to 64 (8 x 70)
  // While a frame number is typed after G: the digits so far (maybe none); otherwise none.
  std::optional<std::string> typed = std::nullopt;
  bool operator==(const StudyStatus&) const = default;
};

struct PixelInspection {
  uint64_t frame = 0;
  int x = 0, y = 0;       // on the Screen
  uint8_t value = 0;      // its palette index
  base::DacEntry colour;  // 6-bit levels; base::Dac6To8 gives the 8-bit ones
  // Why the cell shown there has its value, as the program's own data tell it; none where the
  // pixel shows no cell (flow16's odd rows) or the program cannot say.
  std::optional<pc::CellInspection> cell = std::nullopt;
  pc::CellGrid grid{};  // how the program's cells lie on the Screen
};

// What a person is told of `pixel`, line by line: the frame, the cell, its value and colour, and
// why it has that value (the slope code's neighbours are drawn apart, as a mark).
std::vector<std::string> InspectionLines(const PixelInspection& pixel);

// An overlay's value for each cell of the frame held (pc::Overlay tells what they mean).
struct OverlayMap {
  pc::Overlay which = pc::Overlay::Heights;
  pc::CellGrid grid;
  std::vector<uint8_t> cells;  // grid.count() of them, by index
};

}  // namespace host::backend
