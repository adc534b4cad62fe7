// The light that flow16 paints into the flow after its warm-up: eleven bouncing sparks and ten
// random flickers per frame, stamped white straight onto the Screen.
#pragma once

#include <cstdint>

namespace flow16 {

inline constexpr int SparkCount = 11;
inline constexpr int16_t FlickerCount = 10;

// Places every spark on the centre cell with its speed (one Random draw each) and direction.
void SetUpSparks();
// Moves every spark one step, bouncing off the margin, and stamps the 2x2 cells at its place.
void MoveSparks();
// Stamps ten random cells of the box around the centre.
void StampFlickers();

}  // namespace flow16
