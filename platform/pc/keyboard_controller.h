// The keyboard controller: the byte port 60h shows, and the keyboard interrupt it raises.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/pc/bios_keyboard.h"

namespace pc {

class KeyboardController {
 public:
  // A byte from the keyboard, handed to the BIOS's interrupt handler. While interrupts are
  // disabled it waits in the keyboard.
  void Receive(uint8_t byte, BiosKeyboard& bios);
  void SetInterruptsEnabled(bool enabled, BiosKeyboard& bios);

  uint8_t port60() const { return port60_; }
  bool operator==(const KeyboardController&) const = default;

 private:
  void Deliver(uint8_t byte, BiosKeyboard& bios);

  std::deque<uint8_t> held_;
  bool interrupts_enabled_ = true;
  uint8_t port60_ = 0;
};

}  // namespace pc
