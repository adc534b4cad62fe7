#include "platform/settings/key_script.h"

#include <stdexcept>

#include "platform/base/quoted.h"
#include "platform/base/text.h"

namespace pc {

namespace {

std::vector<ScriptEvent> ParseEvents(std::string_view events, std::string_view entry) {
  std::vector<ScriptEvent> parsed;
  for (std::string_view word : SplitWords(events)) {
    const char sign = word.front();
    const std::string_view name = (sign == '+' || sign == '-') ? word.substr(1) : word;
    const PcKey* key = FindKey(name);
    if (key == nullptr) {
      throw std::invalid_argument("unknown key " + Quoted(name) + " in entry " + Quoted(entry));
    }
    if (sign != '-')
      parsed.push_back({key, KeyAction::Press});
    if (sign != '+')
      parsed.push_back({key, KeyAction::Release});
  }
  if (parsed.empty()) {
    throw std::invalid_argument("entry " + Quoted(entry) + " names no key");
  }
  return parsed;
}

}  // namespace

KeyScript ParseKeyScript(std::string_view text) {
  KeyScript script;
  if (Trim(text).empty())
    return script;
  for (std::string_view raw : Split(text, ',')) {
    const std::string_view entry = Trim(raw);
    const auto colon = entry.find(':');
    if (colon == std::string_view::npos) {
      throw std::invalid_argument("entry " + Quoted(entry) + " has no colon");
    }
    const std::optional<uint64_t> frame = ParseCount(Trim(entry.substr(0, colon)));
    if (!frame) {
      throw std::invalid_argument("entry " + Quoted(entry) + " does not start with a frame number");
    }
    if (!script.empty() && *frame <= script.back().frame) {
      throw std::invalid_argument("entry " + Quoted(entry) +
                                  " is not after the frame of the entry before it");
    }
    script.push_back({*frame, ParseEvents(entry.substr(colon + 1), entry)});
  }
  return script;
}

}  // namespace pc
