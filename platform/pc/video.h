// Video memory and the BIOS video mode set.
#pragma once

#include <array>
#include <cstdint>

#include "platform/base/screen.h"

namespace pc {

class Video {
 public:
  // Mode 13h clears the Screen to index 0; every other mode is only recorded.
  void SetMode(uint8_t mode);

  uint8_t mode() const { return mode_; }
  uint8_t* screen() { return screen_.data(); }
  const uint8_t* screen() const { return screen_.data(); }

  void Reset();
  bool operator==(const Video&) const = default;

 private:
  // Aligned so that a program's 16-bit stores land on whole words, as on the adapter.
  alignas(64) std::array<uint8_t, base::ScreenBytes> screen_{};
  uint8_t mode_ = base::TextMode03h;
};

}  // namespace pc
