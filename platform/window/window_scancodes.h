// The window's keys by physical position: SDL scancodes as the keys of a US PC keyboard.
#pragma once

#include <SDL_scancode.h>

#include "platform/base/keys.h"

namespace host::window {

// The PC key at that position, or nullptr for a key a PC keyboard of the table does not have.
const base::PcKey* PcKeyForScancode(SDL_Scancode scancode);

}  // namespace host::window
