/*
 * Maps the Linux key codes a compositor sends to SDL scancodes, and follows the modifiers through
 * xkbcommon. Most keymaps go by position, through a table built once on first use; for a keymap
 * that Load marks as virtual, Scancode takes the key's symbol, finds where a US keyboard has it
 * and then uses the same table. Load replaces the keymap and its state together, and without them
 * the queries still answer: places by position, no Alt, no repeats.
 */
#include "platform/window/private/wayland_keys.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <string_view>
#include <utility>

#include "platform/base/keys.h"
#include "platform/window/window_scancodes.h"

namespace host::window {

namespace {

// xkb's key codes are Linux's plus 8, as in X.
constexpr uint32_t XkbOffset = 8;

// Linux numbers the keys of a PC keyboard by their set-1 make codes up to F12; the keys that send
// E0 first (and Pause) come later, in an order of their own.
constexpr uint32_t LastPlainKey = KEY_F12;
constexpr std::pair<uint32_t, std::string_view> LaterKeys[] = {
    {KEY_KPENTER, "KpEnter"},
    {KEY_RIGHTCTRL, "RCtrl"},
    {KEY_KPSLASH, "KpDivide"},
    {KEY_SYSRQ, "PrintScreen"},
    {KEY_RIGHTALT, "RAlt"},
    {KEY_HOME, "Home"},
    {KEY_UP, "Up"},
    {KEY_PAGEUP, "PageUp"},
    {KEY_LEFT, "Left"},
    {KEY_RIGHT, "Right"},
    {KEY_END, "End"},
    {KEY_DOWN, "Down"},
    {KEY_PAGEDOWN, "PageDown"},
    {KEY_INSERT, "Insert"},
    {KEY_DELETE, "Delete"},
    {KEY_PAUSE, "Pause"},
    {KEY_LEFTMETA, "LWin"},
    {KEY_RIGHTMETA, "RWin"},
    {KEY_COMPOSE, "Menu"},
};

constexpr uint32_t KeyCount = 256;
using PlaceTable = std::array<SDL_Scancode, KeyCount>;

// Inverts PcKeyForScancode by trying each scancode in turn. Keys are compared by address, and the
// lowest matching scancode wins; a null key gives SDL_SCANCODE_UNKNOWN.
SDL_Scancode ScancodeOf(const base::PcKey* key) {
  for (int scancode = 0; key != nullptr && scancode < SDL_NUM_SCANCODES; ++scancode) {
    if (PcKeyForScancode(static_cast<SDL_Scancode>(scancode)) == key)
      return static_cast<SDL_Scancode>(scancode);
  }
  return SDL_SCANCODE_UNKNOWN;
}

PlaceTable BuildPlaces() {
  // Zero is SDL_SCANCODE_UNKNOWN, so codes that neither loop fills stay unknown.
  PlaceTable places{};
  for (uint32_t code = 1; code <= LastPlainKey; ++code)
    places[code] = ScancodeOf(base::FindKeyByCode(static_cast<uint8_t>(code), false));
  for (const auto& [code, name] : LaterKeys)
    places[code] = ScancodeOf(base::FindKey(name));
  return places;
}

SDL_Scancode PlaceOf(uint32_t key) {
  static const PlaceTable places = BuildPlaces();
  return key < KeyCount ? places[key] : SDL_SCANCODE_UNKNOWN;
}

}  // namespace

WaylandKeys::WaylandKeys() : context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
  // Where a US keyboard has each symbol, for the keys of virtual keyboards.
  const xkb_rule_names us{"evdev", "pc105", "us", "", ""};
  xkb_keymap* reference =
      context_ != nullptr ? xkb_keymap_new_from_names(context_, &us, XKB_KEYMAP_COMPILE_NO_FLAGS)
                          : nullptr;
  if (reference == nullptr)
    return;
  for (xkb_keycode_t code = xkb_keymap_min_keycode(reference);
       code <= xkb_keymap_max_keycode(reference); ++code) {
    const xkb_keysym_t* symbols = nullptr;
    // The key with symbol "a" has xkb code 38 and is stored as 30, Linux's KEY_A. emplace keeps
    // the first key found when a symbol occurs on several.
    if (xkb_keymap_key_get_syms_by_level(reference, code, 0, 0, &symbols) > 0)
      us_places_.emplace(symbols[0], code - XkbOffset);
  }
  xkb_keymap_unref(reference);
}

WaylandKeys::~WaylandKeys() {
  xkb_state_unref(state_);
  xkb_keymap_unref(keymap_);
  xkb_context_unref(context_);
}

// Takes ownership of the descriptor. The old keymap goes first, so a failure leaves none rather
// than a stale one.
void WaylandKeys::Load(int fd, uint32_t size) {
  xkb_state_unref(state_);
  xkb_keymap_unref(keymap_);
  state_ = nullptr;
  keymap_ = nullptr;
  virtual_ = false;
  void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  // The mapping outlives its descriptor, so closing here serves the early returns as well.
  close(fd);
  if (text == MAP_FAILED || context_ == nullptr)
    return;
  // The size counts the text's terminating null; strnlen leaves it out and stays within the
  // mapping if there is none.
  keymap_ = xkb_keymap_new_from_buffer(context_, static_cast<const char*>(text),
                                       strnlen(static_cast<const char*>(text), size),
                                       XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
  munmap(text, size);
  if (keymap_ == nullptr)
    return;
  state_ = xkb_state_new(keymap_);
  virtual_ =
      xkb_keymap_num_layouts(keymap_) == 0 || xkb_keymap_layout_get_name(keymap_, 0) == nullptr;
}

void WaylandKeys::UpdateModifiers(uint32_t depressed, uint32_t latched, uint32_t locked,
                                  uint32_t group) {
  // The two zeros are the depressed and latched layouts; the compositor's group goes in as the
  // locked one.
  if (state_ != nullptr)
    xkb_state_update_mask(state_, depressed, latched, locked, 0, 0, group);
}

SDL_Scancode WaylandKeys::Scancode(uint32_t key) const {
  if (!virtual_ || keymap_ == nullptr)
    return PlaceOf(key);
  // Its first layout's first level: every key of a keymap has it, whatever the layout in use.
  const xkb_keysym_t* symbols = nullptr;
  if (xkb_keymap_key_get_syms_by_level(keymap_, key + XkbOffset, 0, 0, &symbols) <= 0)
    return SDL_SCANCODE_UNKNOWN;
  // A keymap may have a capital on its first level, while the US table has small letters: "A" is
  // not found, "a" gives 30.
  for (const xkb_keysym_t symbol : {symbols[0], xkb_keysym_to_lower(symbols[0])}) {
    if (const auto place = us_places_.find(symbol); place != us_places_.end())
      return PlaceOf(place->second);
  }
  return SDL_SCANCODE_UNKNOWN;
}

bool WaylandKeys::AltDown() const {
  // The answer is negative when the keymap has no such modifier, hence the comparison with zero.
  return state_ != nullptr &&
         xkb_state_mod_name_is_active(state_, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0;
}

bool WaylandKeys::Repeats(uint32_t key) const {
  return keymap_ != nullptr && xkb_keymap_key_repeats(keymap_, key + XkbOffset) != 0;
}

}  // namespace host::window
