// The Wayland seat's keyboard, whenever it has one: its keys become SDL's key events (with their
// auto-repeat, which Wayland leaves to its clients), its leaving the window SDL's focus lost.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/window/private/wayland_keys.h"

struct wl_keyboard;
struct wl_seat;

namespace host::window {

class WaylandKeyboard {
 public:
  WaylandKeyboard();
  ~WaylandKeyboard();
  WaylandKeyboard(const WaylandKeyboard&) = delete;
  WaylandKeyboard& operator=(const WaylandKeyboard&) = delete;

  // The seat has a keyboard: its keys come from now on. `fresh`: it came while the window was
  // shown, so that the keys it brings held are its first presses.
  void Attach(wl_seat* seat, bool fresh);
  // The seat's keyboard went, and with it the keys it held.
  void Detach();
  bool attached() const { return keyboard_ != nullptr; }
  int RepeatDescriptor() const { return repeat_timer_; }  // readable when a repeat is due
  void Repeat();                                          // the presses the repeat has come to

  // The compositor's word, as its listener hands it on.
  void Keymap(uint32_t format, int fd, uint32_t size);
  void Enter(const uint32_t* held, std::size_t count);
  void Leave();
  void Key(uint32_t key, bool pressed);
  WaylandKeys& keys() { return keys_; }
  void RepeatInfo(int rate, int delay);

 private:
  void Push(uint32_t key, bool pressed, bool repeat) const;

  wl_keyboard* keyboard_ = nullptr;
  bool fresh_ = false;  // no enter yet of a keyboard that came while the window was shown
  WaylandKeys keys_;
  int repeat_timer_;
  int repeat_rate_ = 0, repeat_delay_ = 0;  // presses a second, milliseconds before the first
  uint32_t repeating_key_ = 0;
  bool repeating_ = false;
};

}  // namespace host::window
