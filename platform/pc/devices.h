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

// Plain data, copied whole for a snapshot of the run.
struct Devices {
  Devices() { Reset(DefaultDosMemoryBytes); }

  // As a program finds them when it is loaded.
  void Reset(std::size_t dos_memory_bytes);
  // A key pressed or released: the bytes the keyboard sends for it, to its controller.
  void KeyEvent(const base::PcKey& key, base::KeyAction action);
  bool operator==(const Devices&) const = default;

  Video video;
  Dac dac;
  BiosKeyboard bios;
  KeyboardController keyboard;
  RandomGenerator random;
  DosMemory dos;
};

}  // namespace pc
