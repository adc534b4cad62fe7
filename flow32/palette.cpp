/*
 * Loads the colour ramp through the DAC's ports.
 */
#include "flow32/palette.h"

#include "platform/pc/pc.h"

namespace flow32 {

void LoadPalette() {
  // Set once: the DAC advances an entry after every third data write.
  pc::OutPort(pc::DacWriteIndexPort, 0);
  for (const Dac6Colour& colour : Palette) {
    pc::OutPort(pc::DacDataPort, colour.red);
    pc::OutPort(pc::DacDataPort, colour.green);
    pc::OutPort(pc::DacDataPort, colour.blue);
  }
}

}  // namespace flow32
