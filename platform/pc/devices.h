// The PC's devices that the programs' services drive.
#pragma once

#include <cstddef>

#include "platform/base/keys.h"
#include "platform/pc/bios_keyboard.h"
#include "platform/pc/dac.h"
#include "platform/pc/dos_memory.h"
#include "platform/pc/keyboard_controller.h"
#include "platform/pc/random.h"
#include "platform/pc/video.h"

namespace pc {

struct Devices {
  Devices() { Reset(DefaultDosMemoryBytes); }
  Devices(const Devices&) = delete;  // the keyboard controller holds the BIOS it interrupts
  Devices& operator=(const Devices&) = delete;

  // As a program finds them when it is loaded.
  void Reset(std::size_t dos_memory_bytes);
  // A key pressed or released: the bytes the keyboard sends for it, to its controller.
  void KeyEvent(const base::PcKey& key, base::KeyAction action);

  Video video;
  Dac dac;
  BiosKeyboard bios;
  KeyboardController keyboard{bios};
  RandomGenerator random;
  DosMemory dos;
};

}  // namespace pc
