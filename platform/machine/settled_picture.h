// FLOW_LOOP's watch on the picture: how much of it changed from one poll to the next over the last
// second.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/base/palette.h"
#include "platform/base/screen.h"

namespace host::machine {

// One second of polls at the 70 Hz of mode 13h.
inline constexpr uint64_t PollsPerSecond = base::Mode13hRefreshHz;

// Settled: over the last second, on average fewer than one pixel in SettledShare changed colour
// from one poll to the next, an unchanged Screen included. flow32's picture falls under it about
// half a second after it is nine tenths white, while flow16's never changes by less than a third.
inline constexpr uint64_t SettledShare = 5;

class SettledPicture {
 public:
  // At the end of each poll, with the Screen and its palette as the poll leaves them.
  void Poll(const uint8_t* screen, const base::DacPalette& palette);
  // A whole second has been watched and it settled.
  bool Settled() const {
    return counts_.polls > PollsPerSecond &&
           counts_.changed_in_second * SettledShare < PollsPerSecond * base::ScreenBytes;
  }
  // A fresh PC: watched again from its first poll.
  void Forget();

  // The watch as a poll left it but for the colours, which that poll's Screen and palette give.
  struct Counts {
    std::array<uint32_t, PollsPerSecond> changed{};  // pixels changed at each of the last polls
    uint64_t changed_in_second = 0;                  // their sum
    uint64_t polls = 0;
    bool operator==(const Counts&) const = default;
  };
  const Counts& counts() const { return counts_; }
  // Watching again from a poll whose counts, Screen and palette these are.
  void Resume(const Counts& counts, const uint8_t* screen, const base::DacPalette& palette);

 private:
  std::vector<uint32_t> colours_;  // each pixel's colour as the last poll left it
  Counts counts_;
};

}  // namespace host::machine
