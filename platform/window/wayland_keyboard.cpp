/*
 * Turns a Wayland seat's keyboard events into SDL key and focus events, and makes the key repeats
 * itself from a timer descriptor. The listener forwards each callback to the object that Attach
 * registered; presses and releases go through Key to Push, which translates and queues them. Key
 * arms the timer, and Repeat must be called regularly to turn its expirations into further
 * presses; the two share the repeating key and its flag.
 */
#include "platform/window/private/wayland_keyboard.h"

#include <SDL.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>

namespace host::window {

namespace {

WaylandKeyboard* Self(void* data) {
  return static_cast<WaylandKeyboard*>(data);
}

void LoseFocus() {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.timestamp = SDL_GetTicks();
  event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&event);
}

const wl_keyboard_listener Listener = {
    .keymap = [](void* data, wl_keyboard*, uint32_t format, int32_t fd,
                 uint32_t size) { Self(data)->Keymap(format, fd, size); },
    .enter =
        [](void* data, wl_keyboard*, uint32_t, wl_surface*, wl_array* keys) {
          Self(data)->Enter(static_cast<const uint32_t*>(keys->data),
                            keys->size / sizeof(uint32_t));
        },
    .leave = [](void* data, wl_keyboard*, uint32_t, wl_surface*) { Self(data)->Leave(); },
    .key = [](void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key,
              uint32_t state) { Self(data)->Key(key, state == WL_KEYBOARD_KEY_STATE_PRESSED); },
    .modifiers =
        [](void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
           uint32_t locked, uint32_t group) {
          Self(data)->keys().UpdateModifiers(depressed, latched, locked, group);
        },
    .repeat_info = [](void* data, wl_keyboard*, int32_t rate,
                      int32_t delay) { Self(data)->RepeatInfo(rate, delay); },
};

}  // namespace

WaylandKeyboard::WaylandKeyboard()
    : repeat_timer_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {}

WaylandKeyboard::~WaylandKeyboard() {
  if (keyboard_ != nullptr)
    wl_keyboard_release(keyboard_);
  if (repeat_timer_ >= 0)
    close(repeat_timer_);
}

void WaylandKeyboard::Attach(wl_seat* seat, bool fresh) {
  keyboard_ = wl_seat_get_keyboard(seat);
  fresh_ = fresh;
  wl_keyboard_add_listener(keyboard_, &Listener, this);
}

void WaylandKeyboard::Detach() {
  wl_keyboard_release(keyboard_);
  keyboard_ = nullptr;
  // Losing the keyboard counts as losing the focus: the repeat stops and the same SDL event goes
  // out.
  Leave();
}

void WaylandKeyboard::Keymap(uint32_t format, int fd, uint32_t size) {
  if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
    // The descriptor is ours to close on either path; Load closes it on the other.
    close(fd);
    return;
  }
  keys_.Load(fd, size);
}

void WaylandKeyboard::Enter(const uint32_t* held, std::size_t count) {
  // A keyboard the seat has only just been given brings the keys that came with it, held: they
  // are its first presses. Keys held as the focus comes back are not new.
  if (fresh_) {
    // Key clears fresh_ too, but the test was made once before the loop, so all the held keys are
    // pressed.
    for (std::size_t i = 0; i < count; ++i)
      Key(held[i], true);
  }
  fresh_ = false;
}

void WaylandKeyboard::Leave() {
  // The timer stays armed; Repeat drops its expirations while this is false.
  repeating_ = false;
  LoseFocus();
}

void WaylandKeyboard::Key(uint32_t key, bool pressed) {
  fresh_ = false;
  if (pressed) {
    // The newest press takes over: one that does not repeat ends the repeat of a key still held.
    repeating_ = repeat_rate_ > 0 && keys_.Repeats(key);
    repeating_key_ = key;
    // At rate 25 and delay 600 the first repeat comes after 600,000,000 ns and the next ones every
    // 40,000,000 ns. A rate of 0 still gets here, so the divisor is at least 1; a first time of
    // zero would disarm the timer, so it is at least 1 ns.
    const itimerspec first{{0, 1'000'000'000L / std::max(repeat_rate_, 1)},
                           {repeat_delay_ / 1000, std::max(repeat_delay_ % 1000 * 1'000'000L, 1L)}};
    if (repeating_)
      timerfd_settime(repeat_timer_, 0, &first, nullptr);
  } else if (key == repeating_key_) {
    // Releasing an earlier key leaves the newer one repeating.
    repeating_ = false;
  }
  Push(key, pressed, false);
}

void WaylandKeyboard::RepeatInfo(int rate, int delay) {
  repeat_rate_ = rate;
  repeat_delay_ = delay;
}

void WaylandKeyboard::Repeat() {
  uint64_t due = 0;
  // The read comes before the test of repeating_, so that stale expirations are drained and the
  // descriptor stops polling readable. With nothing due it fails at once, being non-blocking.
  if (read(repeat_timer_, &due, sizeof due) != static_cast<ssize_t>(sizeof due) || !repeating_)
    return;
  // A late call catches up: 120 ms at rate 25 gives three presses.
  for (uint64_t i = 0; i < due; ++i)
    Push(repeating_key_, true, true);
}

void WaylandKeyboard::Push(uint32_t key, bool pressed, bool repeat) const {
  const SDL_Scancode scancode = keys_.Scancode(key);
  if (scancode == SDL_SCANCODE_UNKNOWN)
    return;
  SDL_Event event{};
  event.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.timestamp = SDL_GetTicks();
  event.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.scancode = scancode;
  event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
  event.key.keysym.mod = keys_.AltDown() ? KMOD_LALT : KMOD_NONE;
  SDL_PushEvent(&event);
}

}  // namespace host::window
