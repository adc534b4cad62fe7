// What the PC looked like when the program ended: what FLOW_REPORT writes, as the machine tells it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/palette.h"

namespace host::outputs {

// A start again of FLOW_LOOP: after which frame, and by which rule ("settled" or "bound").
struct Restart {
  uint64_t after_frame = 0;
  std::string rule;
  bool operator==(const Restart&) const = default;
};

struct ExitReport {
  std::string program;
  int exit_code = 0;
  uint64_t frames = 0;
  uint64_t pictures_shown = 0;  // by a display; none headless
  uint8_t video_mode = 0;
  uint8_t port60 = 0;
  std::vector<uint16_t> keyboard_buffer;  // oldest first
  base::DacPalette palette{};
  std::vector<Restart> restarts;
};

}  // namespace host::outputs
