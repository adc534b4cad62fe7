// FLOW_KEYS: key events scripted against the frame count.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/keys.h"

namespace host::settings {

struct ScriptEvent {
  const base::PcKey* key;
  base::KeyAction action;
  bool operator==(const ScriptEvent&) const = default;
};

struct ScriptEntry {
  uint64_t frame;  // the events arrive just before this poll; 0 means during start-up
  std::vector<ScriptEvent> events;
  bool operator==(const ScriptEntry&) const = default;
};

using KeyScript = std::vector<ScriptEntry>;

// Entries "FRAME:EVENTS" separated by commas, events separated by spaces: KEY (press and
// release), +KEY (press, again for an auto-repeat), -KEY (release); frames ascending.
// Throws std::invalid_argument with a message that names the entry at fault.
KeyScript ParseKeyScript(std::string_view text);

}  // namespace host::settings
