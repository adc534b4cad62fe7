#include "platform/web/web_keys.h"

#include <algorithm>
#include <string>
#include <utility>

namespace host::web {

namespace {

// The codes whose names differ from the PC key's beyond a "Key" or "Digit" prefix.
constexpr std::pair<std::string_view, std::string_view> NamedKeys[] = {
    {"Escape", "Esc"},
    {"Equal", "Equals"},
    {"BracketLeft", "LeftBracket"},
    {"BracketRight", "RightBracket"},
    {"ControlLeft", "LCtrl"},
    {"ControlRight", "RCtrl"},
    {"Quote", "Apostrophe"},
    {"ShiftLeft", "LShift"},
    {"ShiftRight", "RShift"},
    {"AltLeft", "LAlt"},
    {"AltRight", "RAlt"},
    {"NumpadMultiply", "KpMultiply"},
    {"NumpadSubtract", "KpMinus"},
    {"NumpadAdd", "KpPlus"},
    {"NumpadDecimal", "KpPeriod"},
    {"NumpadEnter", "KpEnter"},
    {"NumpadDivide", "KpDivide"},
    {"ArrowUp", "Up"},
    {"ArrowDown", "Down"},
    {"ArrowLeft", "Left"},
    {"ArrowRight", "Right"},
    {"MetaLeft", "LWin"},
    {"MetaRight", "RWin"},
    {"ContextMenu", "Menu"},
    {"IntlBackslash", "IsoBackslash"},
};

// Letters ("KeyA"), digits ("Digit1") and the keypad's digits ("Numpad7") carry the PC key's
// name after a prefix; most other codes are the PC key's name itself ("Tab", "F1", "Home").
std::string PcKeyName(std::string_view code) {
  const auto named = std::find_if(std::begin(NamedKeys), std::end(NamedKeys),
                                  [&](const auto& pair) { return pair.first == code; });
  if (named != std::end(NamedKeys))
    return std::string(named->second);
  for (std::string_view prefix : {"Key", "Digit"}) {
    if (code.starts_with(prefix) && code.size() == prefix.size() + 1)
      return std::string(code.substr(prefix.size()));
  }
  constexpr std::string_view Numpad = "Numpad";
  if (code.starts_with(Numpad) && code.size() == Numpad.size() + 1)
    return "Kp" + std::string(code.substr(Numpad.size()));
  return std::string(code);
}

}  // namespace

const base::PcKey* PcKeyForCode(std::string_view code) {
  // Codes are matched exactly ("keya" is no key), key names without regard to case.
  const std::string name = PcKeyName(code);
  const base::PcKey* key = base::FindKey(name);
  return key != nullptr && key->name == name ? key : nullptr;
}

}  // namespace host::web
