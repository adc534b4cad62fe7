// FLOW_REPORT: what the PC looked like when the program ended, as one JSON object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/palette.h"

namespace pc {

struct ExitReport {
  std::string program;
  int exit_code = 0;
  uint64_t frames = 0;
  uint64_t pictures_shown = 0;  // by a display; none headless
  uint8_t video_mode = 0;
  uint8_t port60 = 0;
  std::vector<uint16_t> keyboard_buffer;  // oldest first
  DacPalette palette{};
  std::vector<uint64_t> restarted_after;  // the frames after which FLOW_LOOP started it again
};

// Throws std::runtime_error naming the file and the reason when it cannot be written.
void WriteReport(const std::string& path, const ExitReport& report);

}  // namespace pc
