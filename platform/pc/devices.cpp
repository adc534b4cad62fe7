/*
 * Returns the devices to their load-time state, and passes a key's bytes in order through the
 * controller to the BIOS.
 */
#include "platform/pc/devices.h"

namespace pc {

void Devices::Reset(std::size_t dos_memory_bytes) {
  video.Reset();
  dac = Dac{};
  bios = BiosKeyboard{};
  keyboard = KeyboardController{};
  random = RandomGenerator{};
  dos.Reset(dos_memory_bytes);
}

void Devices::KeyEvent(const base::PcKey& key, base::KeyAction action) {
  for (uint8_t byte : base::Set1Bytes(key, action)) {
    keyboard.Receive(byte, bios);
  }
}

}  // namespace pc
