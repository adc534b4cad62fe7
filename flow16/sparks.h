// The light that flow16 paints into the flow after its warm-up: eleven bouncing sparks and ten
// random flickers per frame, stamped white straight onto the Screen.
#pragma once

#include <array>
#include <cstdint>

namespace flow16 {

inline constexpr int SparkCount = 11;

// Spark state in hundredths of a cell (positions) and hundredths of a cell per frame
// (velocities); y grows down the screen. Spark number i (1..11) is at index i - 1.
extern std::array<int16_t, SparkCount> SparkX;
extern std::array<int16_t, SparkCount> SparkY;
extern std::array<int16_t, SparkCount> SparkVx;
extern std::array<int16_t, SparkCount> SparkVy;

// Places every spark on the centre cell with its speed (one Random draw each) and direction.
void SetUpSparks();
// Moves every spark one step, bouncing off the margin, and stamps the 2x2 cells at its place.
void MoveSparks();
// Stamps ten random cells of the box around the centre.
void StampFlickers();

}  // namespace flow16
