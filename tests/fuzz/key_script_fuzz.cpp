// Any script text: it parses into known keys with ascending frames, or is rejected.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "platform/settings/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Only invalid_argument counts as a rejection; another exception would escape and end the run as
  // a failure.
  try {
    const host::settings::KeyScript script = host::settings::ParseKeyScript(text);
    for (std::size_t i = 0; i < script.size(); ++i) {
      if (script[i].events.empty())
        std::abort();
      // Equal frames fail as well, so a script has at most one entry for a frame.
      if (i > 0 && script[i].frame <= script[i - 1].frame)
        std::abort();
      for (const host::settings::ScriptEvent& event : script[i].events) {
        // An event must point to a known key.
        if (event.key == nullptr)
          std::abort();
      }
    }
  } catch (const std::invalid_argument&) {
  }
  return 0;
}
