// The bowl the light flows in: squared distance from the centre cell, scaled down, plus noise.
#pragma once

#include <cstdint>

#include "flow32/grid.h"

extern uint8_t Terrain[CellCount];

// Fills every cell, border included, drawing one noise bit per cell in increasing cell index.
void BuildTerrain();
