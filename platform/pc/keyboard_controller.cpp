/*
 * Passes keyboard bytes to the BIOS, or queues them while interrupts are off; enabling interrupts
 * delivers the queue oldest first.
 */
#include "platform/pc/keyboard_controller.h"

namespace pc {

void KeyboardController::Receive(uint8_t byte, BiosKeyboard& bios) {
  if (interrupts_enabled_) {
    Deliver(byte, bios);
  } else {
    held_.push_back(byte);
  }
}

void KeyboardController::SetInterruptsEnabled(bool enabled, BiosKeyboard& bios) {
  interrupts_enabled_ = enabled;
  while (interrupts_enabled_ && !held_.empty()) {
    const uint8_t byte = held_.front();
    held_.pop_front();
    Deliver(byte, bios);
  }
}

void KeyboardController::Deliver(uint8_t byte, BiosKeyboard& bios) {
  // Until a byte is delivered, port 60h keeps showing the one before.
  port60_ = byte;
  bios.HandleScanByte(byte);
}

}  // namespace pc
