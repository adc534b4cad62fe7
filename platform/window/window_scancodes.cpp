/*
 * Translates SDL scancodes into the program's own key records through an array indexed by
 * scancode. The first lookup builds the array, resolving key names with base::FindKey, and later
 * lookups only check the range and read one entry. Scancodes stand for positions, so the host's
 * keyboard layout does not change the result.
 */
#include "platform/window/window_scancodes.h"

#include <array>
#include <string_view>
#include <utility>

namespace host::window {

namespace {

using ScancodeTable = std::array<const base::PcKey*, SDL_NUM_SCANCODES>;

// Letters, digits and F1..F10 run in one block each in SDL's order; the rest are named.
constexpr std::pair<SDL_Scancode, std::string_view> NamedKeys[] = {
    {SDL_SCANCODE_ESCAPE, "Esc"},
    {SDL_SCANCODE_MINUS, "Minus"},
    {SDL_SCANCODE_EQUALS, "Equals"},
    {SDL_SCANCODE_BACKSPACE, "Backspace"},
    {SDL_SCANCODE_TAB, "Tab"},
    {SDL_SCANCODE_LEFTBRACKET, "LeftBracket"},
    {SDL_SCANCODE_RIGHTBRACKET, "RightBracket"},
    {SDL_SCANCODE_RETURN, "Enter"},
    {SDL_SCANCODE_LCTRL, "LCtrl"},
    {SDL_SCANCODE_SEMICOLON, "Semicolon"},
    {SDL_SCANCODE_APOSTROPHE, "Apostrophe"},
    {SDL_SCANCODE_GRAVE, "Backquote"},
    {SDL_SCANCODE_LSHIFT, "LShift"},
    {SDL_SCANCODE_BACKSLASH, "Backslash"},
    {SDL_SCANCODE_COMMA, "Comma"},
    {SDL_SCANCODE_PERIOD, "Period"},
    {SDL_SCANCODE_SLASH, "Slash"},
    {SDL_SCANCODE_RSHIFT, "RShift"},
    {SDL_SCANCODE_KP_MULTIPLY, "KpMultiply"},
    {SDL_SCANCODE_LALT, "LAlt"},
    {SDL_SCANCODE_SPACE, "Space"},
    {SDL_SCANCODE_CAPSLOCK, "CapsLock"},
    {SDL_SCANCODE_F11, "F11"},
    {SDL_SCANCODE_F12, "F12"},
    {SDL_SCANCODE_NUMLOCKCLEAR, "NumLock"},
    {SDL_SCANCODE_SCROLLLOCK, "ScrollLock"},
    {SDL_SCANCODE_KP_7, "Kp7"},
    {SDL_SCANCODE_KP_8, "Kp8"},
    {SDL_SCANCODE_KP_9, "Kp9"},
    {SDL_SCANCODE_KP_MINUS, "KpMinus"},
    {SDL_SCANCODE_KP_4, "Kp4"},
    {SDL_SCANCODE_KP_5, "Kp5"},
    {SDL_SCANCODE_KP_6, "Kp6"},
    {SDL_SCANCODE_KP_PLUS, "KpPlus"},
    {SDL_SCANCODE_KP_1, "Kp1"},
    {SDL_SCANCODE_KP_2, "Kp2"},
    {SDL_SCANCODE_KP_3, "Kp3"},
    {SDL_SCANCODE_KP_0, "Kp0"},
    {SDL_SCANCODE_KP_PERIOD, "KpPeriod"},
    {SDL_SCANCODE_KP_ENTER, "KpEnter"},
    {SDL_SCANCODE_RCTRL, "RCtrl"},
    {SDL_SCANCODE_KP_DIVIDE, "KpDivide"},
    {SDL_SCANCODE_RALT, "RAlt"},
    {SDL_SCANCODE_HOME, "Home"},
    {SDL_SCANCODE_UP, "Up"},
    {SDL_SCANCODE_PAGEUP, "PageUp"},
    {SDL_SCANCODE_LEFT, "Left"},
    {SDL_SCANCODE_RIGHT, "Right"},
    {SDL_SCANCODE_END, "End"},
    {SDL_SCANCODE_DOWN, "Down"},
    {SDL_SCANCODE_PAGEDOWN, "PageDown"},
    {SDL_SCANCODE_INSERT, "Insert"},
    {SDL_SCANCODE_DELETE, "Delete"},
    {SDL_SCANCODE_NONUSBACKSLASH, "IsoBackslash"},
    {SDL_SCANCODE_LGUI, "LWin"},
    {SDL_SCANCODE_RGUI, "RWin"},
    {SDL_SCANCODE_APPLICATION, "Menu"},
    {SDL_SCANCODE_PRINTSCREEN, "PrintScreen"},
    {SDL_SCANCODE_PAUSE, "Pause"},
};

// Gives consecutive scancodes to the names in order, so the list must follow SDL's numbering
// without gaps: starting at SDL_SCANCODE_F1, the tenth name lands on SDL_SCANCODE_F10. Nothing
// checks the end of the table here.
void AddBlock(ScancodeTable& table, SDL_Scancode first,
              std::initializer_list<std::string_view> names) {
  // An int, because an unscoped enum has no built-in increment in C++.
  int scancode = first;
  for (std::string_view name : names)
    table[scancode++] = base::FindKey(name);
}

ScancodeTable BuildTable() {
  // Value-initialised, so a scancode that no block or named entry fills stays nullptr, which
  // callers take as no such key.
  ScancodeTable table{};
  AddBlock(table, SDL_SCANCODE_A,
           {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
            "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"});
  // The 0 comes last because SDL numbers the digit row as it lies on the keyboard, 1 to 9 and then
  // 0.
  AddBlock(table, SDL_SCANCODE_1, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"});
  AddBlock(table, SDL_SCANCODE_F1, {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"});
  for (const auto& [scancode, name] : NamedKeys)
    table[scancode] = base::FindKey(name);
  return table;
}

}  // namespace

// The window back end uses this for presses and releases alike, so both reach the program as the
// same key.
const base::PcKey* PcKeyForScancode(SDL_Scancode scancode) {
  // Built once, on the first call; the pointers from FindKey are kept from then on, so the keys
  // they point to must last as long as the run.
  static const ScancodeTable table = BuildTable();
  // SDL_NUM_SCANCODES is the array's size, not a key, so it is refused too.
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES)
    return nullptr;
  return table[scancode];
}

}  // namespace host::window
