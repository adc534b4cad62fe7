// --loop's rule on the picture: settled when, over the last second, fewer than one pixel in five
// changed colour from one poll to the next on average, by colour and not by palette index.
#include "platform/machine/settled_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Case {
  const char* what;
  uint64_t changed_each_poll;  // pixels changed at each poll
  bool palette_moves;          // a palette entry the Screen shows changes at each poll instead
  bool settled;
};

TEST(SettledPicture, ASecondOfFewChangesSettlesAndOfManyDoesNot) {
  const uint64_t fifth = base::ScreenBytes / host::machine::SettledShare;
  const Case cases[] = {
      {"the Screen unchanged", 0, false, true},
      {"just under a fifth changing", fifth - 1, false, true},
      {"a fifth changing", fifth, false, false},
      {"only the palette changing", 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host::machine::SettledPicture watch;
    std::vector<uint8_t> screen(base::ScreenBytes, 0);
    base::DacPalette palette{};
    palette[1] = {63, 63, 63};  // the changed pixels' other colour
    for (uint64_t poll = 1; poll <= host::machine::PollsPerSecond + 1; ++poll) {
      // A whole second is needed to judge it: a fresh watch is never settled.
      EXPECT_FALSE(watch.Settled()) << "poll " << poll;
      for (uint64_t pixel = 0; pixel < c.changed_each_poll; ++pixel)
        screen[pixel] ^= 1;
      if (c.palette_moves)
        palette[0].red = static_cast<uint8_t>(poll % 64);
      watch.Poll(screen.data(), palette);
    }
    EXPECT_EQ(watch.Settled(), c.settled);
    watch.Forget();
    EXPECT_FALSE(watch.Settled());
  }
}

}  // namespace
