// The bowl the light flows in: squared distance from the centre cell, scaled down, plus noise.
#pragma once

namespace flow32 {

// Fills every cell of the state's Terrain, border included, drawing one noise bit per cell in
// increasing cell index.
void BuildTerrain();

}  // namespace flow32
