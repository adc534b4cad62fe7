#include "flow32/terrain.h"

#include "flow32/grid.h"
#include "flow32/noise.h"
#include "flow32/state.h"

namespace flow32 {

namespace {

// The lowest cell is (160, 100), not the grid's midpoint, so the corner (0, 0) is the highest.
constexpr int BowlCentreColumn = 160;
constexpr int BowlCentreRow = 100;
// Keeps the distance term within 0..250, so a height with noise fits a byte.
constexpr int BowlDistanceDivisor = 142;

}  // namespace

void BuildTerrain() {
  for (int y = 0; y < GridHeight; ++y) {
    for (int x = 0; x < GridWidth; ++x) {
      const int dx = x - BowlCentreColumn;
      const int dy = y - BowlCentreRow;
      const int distance_term = (dx * dx + dy * dy) / BowlDistanceDivisor;
      state.Terrain[GridWidth * y + x] = static_cast<uint8_t>(distance_term + NextNoiseBit());
    }
  }
}

}  // namespace flow32
