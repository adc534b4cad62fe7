/*
 * Holds the keyboard as one constant table and answers from it which key has a given name, which
 * has a given scan code, and which bytes a press or a release sends. Both lookups scan the table
 * in order and return a pointer to the first matching row, so callers share the rows and must not
 * free them. Set1Bytes turns such a row into bytes, from its make code or, where the row points to
 * one, from a fixed sequence.
 */
#include "platform/base/keys.h"

#include <algorithm>

#include "platform/base/text.h"

namespace base {

namespace {

// Print Screen comes wrapped in a shift that the BIOS ignores (E0 2A); Pause sends its press and
// what would be its release at once, and nothing when it is let go.
constexpr uint8_t PrintScreenPress[] = {0xE0, 0x2A, 0xE0, 0x37};
// Undoes the press in reverse order: 0x37 | 0x80 = 0xB7 lets go of the key, then 0x2A | 0x80 =
// 0xAA of the shift around it.
constexpr uint8_t PrintScreenRelease[] = {0xE0, 0xB7, 0xE0, 0xAA};
// After 0xE1 come 0x1D and 0x45, then the same two with the break bit set, 0x9D and 0xC5.
constexpr uint8_t PausePress[] = {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};
// The spans only view the arrays above, whose static storage keeps them valid for as long as rows
// point here.
constexpr Set1Sequence PrintScreenBytes{PrintScreenPress, PrintScreenRelease};
constexpr Set1Sequence PauseBytes{PausePress, {}};

}  // namespace

const std::vector<PcKey>& AllKeys() {
  // Built on the first call and never changed, so pointers to its rows stay valid. Row order
  // matters where two rows share a code: NumLock and Pause both have 0x45 without the prefix, and
  // a search by code finds NumLock because it comes first.
  static const std::vector<PcKey> keys = {
      {"Esc", 0x01, false, 0x1B, 0x1B},
      {"1", 0x02, false, '1', '!'},
      {"2", 0x03, false, '2', '@'},
      {"3", 0x04, false, '3', '#'},
      {"4", 0x05, false, '4', '$'},
      {"5", 0x06, false, '5', '%'},
      {"6", 0x07, false, '6', '^'},
      {"7", 0x08, false, '7', '&'},
      {"8", 0x09, false, '8', '*'},
      {"9", 0x0A, false, '9', '('},
      {"0", 0x0B, false, '0', ')'},
      {"Minus", 0x0C, false, '-', '_'},
      {"Equals", 0x0D, false, '=', '+'},
      {"Backspace", 0x0E, false, 0x08, 0x08},
      {"Tab", 0x0F, false, 0x09, 0},
      {"Q", 0x10, false, 'q', 'Q'},
      {"W", 0x11, false, 'w', 'W'},
      {"E", 0x12, false, 'e', 'E'},
      {"R", 0x13, false, 'r', 'R'},
      {"T", 0x14, false, 't', 'T'},
      {"Y", 0x15, false, 'y', 'Y'},
      {"U", 0x16, false, 'u', 'U'},
      {"I", 0x17, false, 'i', 'I'},
      {"O", 0x18, false, 'o', 'O'},
      {"P", 0x19, false, 'p', 'P'},
      {"LeftBracket", 0x1A, false, '[', '{'},
      {"RightBracket", 0x1B, false, ']', '}'},
      {"Enter", 0x1C, false, 0x0D, 0x0D},
      {"LCtrl", 0x1D, false, 0, 0},
      {"A", 0x1E, false, 'a', 'A'},
      {"S", 0x1F, false, 's', 'S'},
      {"D", 0x20, false, 'd', 'D'},
      {"F", 0x21, false, 'f', 'F'},
      {"G", 0x22, false, 'g', 'G'},
      {"H", 0x23, false, 'h', 'H'},
      {"J", 0x24, false, 'j', 'J'},
      {"K", 0x25, false, 'k', 'K'},
      {"L", 0x26, false, 'l', 'L'},
      {"Semicolon", 0x27, false, ';', ':'},
      {"Apostrophe", 0x28, false, '\'', '"'},
      {"Backquote", 0x29, false, '`', '~'},
      {"LShift", 0x2A, false, 0, 0},
      {"Backslash", 0x2B, false, '\\', '|'},
      {"Z", 0x2C, false, 'z', 'Z'},
      {"X", 0x2D, false, 'x', 'X'},
      {"C", 0x2E, false, 'c', 'C'},
      {"V", 0x2F, false, 'v', 'V'},
      {"B", 0x30, false, 'b', 'B'},
      {"N", 0x31, false, 'n', 'N'},
      {"M", 0x32, false, 'm', 'M'},
      {"Comma", 0x33, false, ',', '<'},
      {"Period", 0x34, false, '.', '>'},
      {"Slash", 0x35, false, '/', '?'},
      {"RShift", 0x36, false, 0, 0},
      {"KpMultiply", 0x37, false, '*', '*'},
      {"LAlt", 0x38, false, 0, 0},
      {"Space", 0x39, false, ' ', ' '},
      {"CapsLock", 0x3A, false, 0, 0},
      {"F1", 0x3B, false, 0, 0},
      {"F2", 0x3C, false, 0, 0},
      {"F3", 0x3D, false, 0, 0},
      {"F4", 0x3E, false, 0, 0},
      {"F5", 0x3F, false, 0, 0},
      {"F6", 0x40, false, 0, 0},
      {"F7", 0x41, false, 0, 0},
      {"F8", 0x42, false, 0, 0},
      {"F9", 0x43, false, 0, 0},
      {"F10", 0x44, false, 0, 0},
      {"NumLock", 0x45, false, 0, 0},
      {"ScrollLock", 0x46, false, 0, 0},
      {"Kp7", 0x47, false, 0, '7'},
      {"Kp8", 0x48, false, 0, '8'},
      {"Kp9", 0x49, false, 0, '9'},
      {"KpMinus", 0x4A, false, '-', '-'},
      {"Kp4", 0x4B, false, 0, '4'},
      {"Kp5", 0x4C, false, 0, '5'},
      {"Kp6", 0x4D, false, 0, '6'},
      {"KpPlus", 0x4E, false, '+', '+'},
      {"Kp1", 0x4F, false, 0, '1'},
      {"Kp2", 0x50, false, 0, '2'},
      {"Kp3", 0x51, false, 0, '3'},
      {"Kp0", 0x52, false, 0, '0'},
      {"KpPeriod", 0x53, false, 0, '.'},
      {"IsoBackslash", 0x56, false, '\\', '|'},  // beside the left Shift on an ISO keyboard
      {"F11", 0x57, false, 0, 0},
      {"F12", 0x58, false, 0, 0},
      {"KpEnter", 0x1C, true, 0x0D, 0x0D},
      {"RCtrl", 0x1D, true, 0, 0},
      {"KpDivide", 0x35, true, '/', '/'},
      {"RAlt", 0x38, true, 0, 0},
      {"Home", 0x47, true, 0, 0},
      {"Up", 0x48, true, 0, 0},
      {"PageUp", 0x49, true, 0, 0},
      {"Left", 0x4B, true, 0, 0},
      {"Right", 0x4D, true, 0, 0},
      {"End", 0x4F, true, 0, 0},
      {"Down", 0x50, true, 0, 0},
      {"PageDown", 0x51, true, 0, 0},
      {"Insert", 0x52, true, 0, 0},
      {"Delete", 0x53, true, 0, 0},
      {"LWin", 0x5B, true, 0, 0},
      {"RWin", 0x5C, true, 0, 0},
      {"Menu", 0x5D, true, 0, 0},
      {"PrintScreen", 0x37, true, 0, 0, &PrintScreenBytes},
      {"Pause", 0x45, false, 0, 0, &PauseBytes},  // the code the BIOS acts on after E1
  };
  return keys;
}

const PcKey* FindKey(std::string_view name) {
  const auto& keys = AllKeys();
  auto it = std::find_if(keys.begin(), keys.end(),
                         [&](const PcKey& key) { return EqualsIgnoringCase(key.name, name); });
  return it == keys.end() ? nullptr : &*it;
}

// The make code alone is ambiguous: 0x47 is Kp7 without the prefix and Home with it, so both
// fields must match.
const PcKey* FindKeyByCode(uint8_t make, bool extended) {
  const auto& keys = AllKeys();
  auto it = std::find_if(keys.begin(), keys.end(), [&](const PcKey& key) {
    return key.make == make && key.extended == extended;
  });
  return it == keys.end() ? nullptr : &*it;
}

std::vector<uint8_t> Set1Bytes(const PcKey& key, KeyAction action) {
  // A sequence overrides make and extended. Without this branch Pause would send a bare 0x45, the
  // same byte as NumLock.
  if (key.sequence != nullptr) {
    const std::span<const uint8_t> bytes =
        action == KeyAction::Press ? key.sequence->press : key.sequence->release;
    // Copied out, so the caller owns the bytes; an empty span, as for the release of Pause, gives
    // an empty vector.
    return {bytes.begin(), bytes.end()};
  }
  std::vector<uint8_t> bytes;
  if (key.extended) {
    bytes.push_back(ExtendedPrefix);
  }
  // The make codes in the table are all below 0x80, so the break bit is free to mark a release:
  // RCtrl sends E0 1D when pressed and E0 9D when let go.
  bytes.push_back(action == KeyAction::Press ? key.make : key.make | BreakBit);
  return bytes;
}

}  // namespace base
