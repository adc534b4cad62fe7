/*
 * Passes scan bytes to the BIOS at once while interrupts are enabled and queues them in arrival
 * order otherwise; enabling interrupts drains the queue.
 */
#include "platform/pc/keyboard_controller.h"

namespace pc {

void KeyboardController::Receive(uint8_t byte) {
  if (interrupts_enabled_) {
    Deliver(byte);
  } else {
    held_.push_back(byte);
  }
}

void KeyboardController::SetInterruptsEnabled(bool enabled) {
  interrupts_enabled_ = enabled;
  // The flag is tested on each turn, so a delivery that disables interrupts leaves the remaining
  // bytes held.
  while (interrupts_enabled_ && !held_.empty()) {
    const uint8_t byte = held_.front();
    held_.pop_front();
    Deliver(byte);
  }
}

void KeyboardController::Reset() {
  held_.clear();
  interrupts_enabled_ = true;
  port60_ = 0;
}

void KeyboardController::Deliver(uint8_t byte) {
  port60_ = byte;
  bios_.HandleScanByte(byte);
}

}  // namespace pc
