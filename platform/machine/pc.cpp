// The program-facing services, each a call into the one stand-in PC.
#include "platform/pc/pc.h"

#include "platform/machine/machine.h"

namespace pc {

void EnableInterrupts() {
  TheMachine().keyboard.SetInterruptsEnabled(true);
}

void SetVideoMode(uint8_t mode) {
  Machine& machine = TheMachine();
  machine.ServicePoint();
  // Told before SetMode, so that the outputs are handed the Screen and palette as they stand in
  // the old mode.
  if (mode == TextMode03h)
    machine.TextModeSet();
  machine.video.SetMode(mode);
}

void OutPort(uint16_t port, uint8_t value) {
  Machine& machine = TheMachine();
  if (port == DacWriteIndexPort) {
    machine.dac.WriteIndex(value);
  } else if (port == DacDataPort) {
    machine.dac.WriteData(value);
  }
}

uint8_t InPort(uint16_t port) {
  constexpr uint8_t FloatingBus = 0xFF;
  Machine& machine = TheMachine();
  if (port != KeyboardDataPort)
    return FloatingBus;
  // Each read counts one frame and may sleep until it is due; the poll comes first so that port60
  // already reflects the keys it delivered.
  machine.KeyboardPoll();
  return machine.keyboard.port60();
}

uint8_t* Screen() {
  return TheMachine().video.screen();
}

uint16_t ReadBiosDataWord(uint16_t offset) {
  Machine& machine = TheMachine();
  // Only the tail counts a frame, so a loop that compares head with tail makes one poll a pass,
  // not two.
  if (offset == BiosKeyboardTailOffset) {
    machine.KeyboardPoll();
  } else if (offset == BiosKeyboardHeadOffset) {
    machine.ServicePoint();
  }
  return machine.bios.DataWord(offset);
}

uint16_t BiosReadKey() {
  return TheMachine().WaitForKeystroke();
}

void Exit(uint8_t code) {
  TheMachine().Exit(code);
}

}  // namespace pc
