// The window's keys: scancodes to the PC's keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/base/keys.h"
#include "platform/window/window_scancodes.h"

namespace {

// One key position and the whole byte sequence its press must give. The length varies from a
// single byte to the six of Pause, hence a vector.
struct ScancodeCase {
  SDL_Scancode scancode;
  std::vector<uint8_t> make_bytes;
};

TEST(WindowScancodesTest, KeysByPositionSendTheirSet1MakeCodes) {
  const ScancodeCase cases[] = {
      {SDL_SCANCODE_ESCAPE, {0x01}},
      {SDL_SCANCODE_A, {0x1E}},
      {SDL_SCANCODE_Z, {0x2C}},
      {SDL_SCANCODE_1, {0x02}},
      {SDL_SCANCODE_0, {0x0B}},
      {SDL_SCANCODE_GRAVE, {0x29}},
      {SDL_SCANCODE_F1, {0x3B}},
      {SDL_SCANCODE_F10, {0x44}},
      {SDL_SCANCODE_F12, {0x58}},
      {SDL_SCANCODE_RETURN, {0x1C}},
      {SDL_SCANCODE_KP_ENTER, {0xE0, 0x1C}},
      {SDL_SCANCODE_KP_7, {0x47}},
      {SDL_SCANCODE_KP_0, {0x52}},
      {SDL_SCANCODE_RCTRL, {0xE0, 0x1D}},
      {SDL_SCANCODE_UP, {0xE0, 0x48}},
      {SDL_SCANCODE_DELETE, {0xE0, 0x53}},
      {SDL_SCANCODE_NUMLOCKCLEAR, {0x45}},
      {SDL_SCANCODE_NONUSBACKSLASH, {0x56}},
      {SDL_SCANCODE_LGUI, {0xE0, 0x5B}},
      {SDL_SCANCODE_RGUI, {0xE0, 0x5C}},
      {SDL_SCANCODE_APPLICATION, {0xE0, 0x5D}},
      {SDL_SCANCODE_PRINTSCREEN, {0xE0, 0x2A, 0xE0, 0x37}},
      {SDL_SCANCODE_PAUSE, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}},
  };
  for (const ScancodeCase& c : cases) {
    // A null result stops the test here, since the next check dereferences the key.
    const base::PcKey* key = host::window::PcKeyForScancode(c.scancode);
    ASSERT_NE(key, nullptr) << "scancode " << c.scancode;
    // Comparing whole vectors checks length and order too, so a lost E0 prefix or an extra byte
    // fails.
    EXPECT_EQ(base::Set1Bytes(*key, base::KeyAction::Press), c.make_bytes)
        << "scancode " << c.scancode;
  }
}

TEST(WindowScancodesTest, EveryPcKeyHasExactlyOnePositionAndOthersHaveNone) {
  // Keys are told apart by address, so the lookup has to return pointers to the very elements
  // AllKeys() holds; equal copies would fail the second loop.
  std::set<const base::PcKey*> reached;
  for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
    const base::PcKey* key = host::window::PcKeyForScancode(static_cast<SDL_Scancode>(code));
    if (key == nullptr)
      continue;
    // insert() reports false when a lower scancode has already reached this key.
    EXPECT_TRUE(reached.insert(key).second) << key->name << " at two positions";
  }
  for (const base::PcKey& key : base::AllKeys()) {
    EXPECT_TRUE(reached.contains(&key)) << key.name << " cannot be typed in the window";
  }
  // The loop skips null results, so it can't show that a given scancode has no key; these two
  // checks do.
  EXPECT_EQ(host::window::PcKeyForScancode(SDL_SCANCODE_MUTE), nullptr);
  EXPECT_EQ(host::window::PcKeyForScancode(SDL_SCANCODE_UNKNOWN), nullptr);
}

}  // namespace
