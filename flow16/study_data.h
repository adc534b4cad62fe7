// What a person studying a frame is told of a pixel, read from the program's own state.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/pc/study_data.h"

namespace flow16 {

// At a keyboard poll: the cell whose pair of pixels holds (x, y) (none on the odd rows, which
// stay black), the list it is on (its slope code), the values the frame step read back from the
// Screen after the pass's stamps, the bias, the division table's entry and whether it was stamped.
std::optional<pc::CellInspection> InspectPixel(int x, int y);

// At a keyboard poll: the overlay's map of every cell (the heights start-up smoothed, the lists'
// neighbour counts, the cells the frame changed, the sparks' stamps and their track).
bool FillOverlay(pc::Overlay which, uint8_t* cells);

}  // namespace flow16
