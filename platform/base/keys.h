// The keys of a PC keyboard: their names in key scripts, set-1 make codes and BIOS characters.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace base {

// What a key sends that is more than [0xE0] make and [0xE0] make | 0x80.
struct Set1Sequence {
  std::span<const uint8_t> press;
  std::span<const uint8_t> release;
};

struct PcKey {
  std::string_view name;  // as written in a key script, matched without regard to case
  uint8_t make;           // set-1 make code (after 0xE0 for an extended key)
  bool extended;
  char plain;                              // BIOS character code without shift, 0 for none
  char shifted;                            // with shift
  const Set1Sequence* sequence = nullptr;  // Print pc::Screen and Pause
};

inline constexpr uint8_t ExtendedPrefix = 0xE0;
inline constexpr uint8_t PausePrefix = 0xE1;  // the two bytes after it are Pause's own
inline constexpr uint8_t BreakBit = 0x80;

const std::vector<PcKey>& AllKeys();
const PcKey* FindKey(std::string_view name);  // nullptr when no key has that name
const PcKey* FindKeyByCode(uint8_t make, bool extended);

enum class KeyAction { Press, Release };  // an auto-repeat is another Press

// The bytes the keyboard sends for one event: [0xE0] make, or [0xE0] make | 0x80, or the key's
// own sequence.
std::vector<uint8_t> Set1Bytes(const PcKey& key, KeyAction action);

}  // namespace base
