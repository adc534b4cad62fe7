// The black, red, yellow, white ramp that flow16 loads into the DAC.
#pragma once

namespace flow16 {

// Writes all 256 entries to the DAC, from entry 0 upward.
void LoadPalette();

}  // namespace flow16
