// The BIOS keyboard: the interrupt handler that turns scan codes into keystrokes, the keystroke
// buffer in the BIOS data area and the keyboard service's function 0.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace pc {

inline constexpr uint16_t BiosBufferFirst = 0x1E;  // offset of the first word of the buffer
inline constexpr uint16_t BiosBufferEnd = 0x3E;    // one past its last word

class BiosKeyboard {
 public:
  BiosKeyboard();

  // The keyboard interrupt handler, run for each byte the keyboard sends.
  void HandleScanByte(uint8_t byte);

  // Pause was pressed: the BIOS holds the program until the next key press, which it does not
  // store.
  bool Held() const { return held_; }
  void EndHold() { held_ = false; }

  bool Empty() const;
  // Function 0 once a keystroke is waiting: removes and returns the oldest.
  uint16_t RemoveOldest();
  std::vector<uint16_t> Keystrokes() const;  // oldest first

  uint16_t DataWord(uint16_t offset) const;  // the word at 0040:offset
  bool operator==(const BiosKeyboard&) const = default;

 private:
  void Append(uint16_t keystroke);
  void SetDataWord(uint16_t offset, uint16_t value);
  uint16_t Keystroke(uint8_t make, bool extended) const;

  // A lock key flips its state when pressed, not again while auto-repeated.
  struct Lock {
    bool on = false;
    bool down = false;
    bool operator==(const Lock&) const = default;
    void Key(bool pressed) {
      if (pressed && !down)
        on = !on;
      down = pressed;
    }
  };

  std::array<uint8_t, 256> data_area_{};
  bool extended_next_ = false;
  int pause_bytes_left_ = 0;
  bool left_shift_ = false, right_shift_ = false, ctrl_ = false, alt_ = false;
  Lock caps_lock_, num_lock_, scroll_lock_;
  bool held_ = false;
};

}  // namespace pc
