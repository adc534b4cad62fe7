// A Wayland keyboard's keys as SDL scancodes, by their place on a US PC keyboard, as SDL's other
// drivers give them; its keymap, which the compositor may send again at any time (another
// keyboard, another layout), read with xkbcommon.
#pragma once

#include <SDL_scancode.h>

#include <cstdint>
#include <unordered_map>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace host::window {

class WaylandKeys {
 public:
  WaylandKeys();
  ~WaylandKeys();
  WaylandKeys(const WaylandKeys&) = delete;
  WaylandKeys& operator=(const WaylandKeys&) = delete;

  // The keymap in `fd`, `size` bytes of xkb text, replaces the last; closes `fd`. Without one (it
  // cannot be read) keys go by their codes alone.
  void Load(int fd, uint32_t size);
  void UpdateModifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group);
  // The place of the key with this Linux key code; SDL_SCANCODE_UNKNOWN for one a PC lacks.
  SDL_Scancode Scancode(uint32_t key) const;
  bool AltDown() const;
  bool Repeats(uint32_t key) const;  // held, the key repeats

 private:
  xkb_context* context_;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
  // A keymap that names no layout is a virtual keyboard's (an on-screen keyboard, a typing tool),
  // whose key codes are arbitrary: its keys go by their symbols, at the place a US keyboard has
  // them.
  bool virtual_ = false;
  std::unordered_map<uint32_t, uint32_t> us_places_;  // symbol to key code, of the US layout
};

}  // namespace host::window
