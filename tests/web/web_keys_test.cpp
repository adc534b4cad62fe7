/*
 * Checks how a browser's key codes, which name a key's place and not the character it types, are
 * turned into PC keys: known codes must give the very entry that FindKey gives for the PC name,
 * and other strings must give null.
 */
#include "platform/web/web_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(WebKeys, CodesAreThePcKeysAtTheirPlaces) {
  const std::pair<const char*, const char*> cases[] = {
      {"Escape", "Esc"},
      {"KeyA", "A"},
      {"KeyZ", "Z"},
      {"Digit1", "1"},
      {"Digit0", "0"},
      {"Minus", "Minus"},
      {"Equal", "Equals"},
      {"BracketLeft", "LeftBracket"},
      {"Quote", "Apostrophe"},
      {"Backquote", "Backquote"},
      {"Enter", "Enter"},
      {"Space", "Space"},
      {"Tab", "Tab"},
      {"ShiftLeft", "LShift"},
      {"ShiftRight", "RShift"},
      {"ControlLeft", "LCtrl"},
      {"ControlRight", "RCtrl"},
      {"AltLeft", "LAlt"},
      {"AltRight", "RAlt"},
      {"F1", "F1"},
      {"F12", "F12"},
      {"Numpad7", "Kp7"},
      {"NumpadEnter", "KpEnter"},
      {"NumpadDecimal", "KpPeriod"},
      {"ArrowUp", "Up"},
      {"PageDown", "PageDown"},
      {"Delete", "Delete"},
      {"NumLock", "NumLock"},
      {"ScrollLock", "ScrollLock"},
      {"PrintScreen", "PrintScreen"},
      {"Pause", "Pause"},
      {"MetaLeft", "LWin"},
      {"MetaRight", "RWin"},
      {"ContextMenu", "Menu"},
      {"IntlBackslash", "IsoBackslash"},
  };
  for (const auto& [code, name] : cases) {
    const base::PcKey* key = host::web::PcKeyForCode(code);
    ASSERT_NE(key, nullptr) << code;
    // Compares addresses, not contents. The null check before it keeps a PC name that FindKey does
    // not know from passing as two nulls.
    EXPECT_EQ(key, base::FindKey(name)) << code;
  }
}

TEST(WebKeys, CodesTheKeyboardLacksOrMiswrittenAreNoKey) {
  // Near misses of valid codes: wrong case, a prefix with nothing after it, a letter too many, and
  // F13.
  for (const char* code : {"", "F13", "AudioVolumeMute", "keya", "KEYA", "Keya", "KeyAB", "Digit",
                           "Numpad", "escape"}) {
    EXPECT_EQ(host::web::PcKeyForCode(code), nullptr) << code;
  }
}

}  // namespace
