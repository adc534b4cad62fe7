/*
 * Turns scan bytes into keystroke words and queues them in a ring inside data_area_.
 * HandleScanByte carries prefix, shift and lock state from one byte to the next, so bytes must
 * arrive in the order sent; a press that is to be stored goes through Keystroke to Append. Head
 * and tail are themselves words of data_area_, so DataWord shows a program the same buffer that
 * Empty and RemoveOldest work on.
 */
#include "platform/pc/bios_keyboard.h"

#include "platform/base/keys.h"
#include "platform/pc/pc.h"

namespace pc {

namespace {

constexpr uint8_t LeftShiftMake = 0x2A;
constexpr uint8_t RightShiftMake = 0x36;
constexpr uint8_t CtrlMake = 0x1D;
constexpr uint8_t AltMake = 0x38;
constexpr uint8_t CapsLockMake = 0x3A;
constexpr uint8_t NumLockMake = 0x45;
constexpr uint8_t ScrollLockMake = 0x46;
constexpr uint8_t PrintScreenMake = 0x37;  // extended; without 0xE0 it is the keypad's *
constexpr uint8_t CtrlLetterMask = 0x1F;

bool IsLetter(char c) {
  return c >= 'a' && c <= 'z';
}

// The digit keys of the number pad (and its period), whose meaning NumLock turns over.
bool IsNumberPadDigit(uint8_t make, bool extended) {
  constexpr uint8_t Kp7 = 0x47, KpPeriod = 0x53, KpMinus = 0x4A, KpPlus = 0x4E;
  return !extended && make >= Kp7 && make <= KpPeriod && make != KpMinus && make != KpPlus;
}

}  // namespace

BiosKeyboard::BiosKeyboard() {
  // Equal head and tail mean an empty buffer.
  SetDataWord(BiosKeyboardHeadOffset, BiosBufferFirst);
  SetDataWord(BiosKeyboardTailOffset, BiosBufferFirst);
}

void BiosKeyboard::HandleScanByte(uint8_t byte) {
  if (byte == base::PausePrefix) {
    pause_bytes_left_ = 2;
    return;
  }
  if (pause_bytes_left_ > 0) {
    --pause_bytes_left_;
    // Pause sends its prefix and two bytes twice, 1D 45 and then 9D C5. Swallowing them here keeps
    // 1D from setting ctrl_ and 45 from flipping NumLock, and only the first half matches, so one
    // press holds once.
    if (byte == NumLockMake)
      held_ = true;
    return;
  }
  if (byte == base::ExtendedPrefix) {
    extended_next_ = true;
    return;
  }
  const bool extended = extended_next_;
  // The prefix covers one byte only, so it is cleared before any of the returns below.
  extended_next_ = false;
  const bool pressed = (byte & base::BreakBit) == 0;
  const uint8_t make = byte & ~base::BreakBit;

  switch (make) {
    case LeftShiftMake:
      // Extended shift codes are the ones a keyboard wraps around its grey keys; taking them as
      // real shifts would upset the shift state.
      if (!extended)
        left_shift_ = pressed;
      return;
    case RightShiftMake:
      if (!extended)
        right_shift_ = pressed;
      return;
    case CtrlMake:
      ctrl_ = pressed;
      return;
    case AltMake:
      alt_ = pressed;
      return;
    case CapsLockMake:
      caps_lock_.Key(pressed);
      return;
    case NumLockMake:
      num_lock_.Key(pressed);
      return;
    case ScrollLockMake:
      scroll_lock_.Key(pressed);
      return;
    default:
      break;
  }
  if (!pressed)
    return;
  // Shift, Ctrl, Alt and the lock keys returned above, so pressing one of them does not end the
  // hold.
  if (held_) {
    held_ = false;  // the key that ends a Pause is not stored
    return;
  }
  if (extended && make == PrintScreenMake)
    return;  // the BIOS prints the screen and stores nothing
  Append(Keystroke(make, extended));
}

uint16_t BiosKeyboard::Keystroke(uint8_t make, bool extended) const {
  const base::PcKey* key = base::FindKeyByCode(make, extended);
  char c = 0;
  // With Alt down, or for a key not in the table, the character stays 0 and the make code alone
  // tells the key.
  if (key != nullptr && !alt_) {
    const bool shift = left_shift_ || right_shift_;
    c = shift ? key->shifted : key->plain;
    // Shift and NumLock cancel out: exactly one of them gives the shifted character.
    if (IsNumberPadDigit(make, extended))
      c = (shift != num_lock_.on) ? key->shifted : key->plain;
    if (IsLetter(key->plain)) {
      c = (shift != caps_lock_.on) ? key->shifted : key->plain;
      // Ctrl wins over Shift and CapsLock: 'a' is 0x61, and masked with 0x1F gives 0x01.
      if (ctrl_)
        c = static_cast<char>(key->plain & CtrlLetterMask);
    }
  }
  return static_cast<uint16_t>(make << 8 | static_cast<uint8_t>(c));
}

void BiosKeyboard::Append(uint16_t keystroke) {
  const uint16_t tail = DataWord(BiosKeyboardTailOffset);
  uint16_t next = tail + 2;
  if (next == BiosBufferEnd)
    next = BiosBufferFirst;
  // One of the 16 words always stays free, since a tail that caught up with the head would read as
  // empty; 15 keystrokes fit.
  if (next == DataWord(BiosKeyboardHeadOffset)) {
    return;  // full: the PC beeps and the keystroke is lost
  }
  SetDataWord(tail, keystroke);
  SetDataWord(BiosKeyboardTailOffset, next);
}

bool BiosKeyboard::Empty() const {
  return DataWord(BiosKeyboardHeadOffset) == DataWord(BiosKeyboardTailOffset);
}

// The buffer must not be empty: the head would step past the tail, and 15 stale words would seem
// to wait.
uint16_t BiosKeyboard::RemoveOldest() {
  const uint16_t head = DataWord(BiosKeyboardHeadOffset);
  const uint16_t keystroke = DataWord(head);
  uint16_t next = head + 2;
  if (next == BiosBufferEnd)
    next = BiosBufferFirst;
  SetDataWord(BiosKeyboardHeadOffset, next);
  return keystroke;
}

std::vector<uint16_t> BiosKeyboard::Keystrokes() const {
  std::vector<uint16_t> words;
  for (uint16_t at = DataWord(BiosKeyboardHeadOffset); at != DataWord(BiosKeyboardTailOffset);) {
    words.push_back(DataWord(at));
    at += 2;
    if (at == BiosBufferEnd)
      at = BiosBufferFirst;
  }
  return words;
}

// Low byte first; the mask keeps any offset within the 256 bytes.
uint16_t BiosKeyboard::DataWord(uint16_t offset) const {
  const uint8_t low = data_area_[offset & 0xFF];
  const uint8_t high = data_area_[(offset + 1) & 0xFF];
  return static_cast<uint16_t>(high << 8 | low);
}

void BiosKeyboard::SetDataWord(uint16_t offset, uint16_t value) {
  data_area_[offset & 0xFF] = static_cast<uint8_t>(value);
  data_area_[(offset + 1) & 0xFF] = static_cast<uint8_t>(value >> 8);
}

}  // namespace pc
