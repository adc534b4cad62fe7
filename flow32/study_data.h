// What a person studying a frame is told of a pixel, read from the program's own state.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/pc/study_data.h"

namespace flow32 {

// At a keyboard poll: the cell of pixel (x, y), the list it is on (its slope code), the values
// the frame just run read from its source array, the bias and the division table's entry.
std::optional<pc::CellInspection> InspectPixel(int x, int y);

// At a keyboard poll: the overlay's map of every cell (the Terrain, the lists' neighbour counts,
// the two frame buffers compared); flow32 has no sparks.
bool FillOverlay(pc::Overlay which, uint8_t* cells);

}  // namespace flow32
