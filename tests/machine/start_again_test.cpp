// A program entered again after every byte of its state was changed runs as its first entry did:
// the state's reset, which each start under FLOW_LOOP does, leaves nothing of the run before.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "flow16/flow16.h"
#include "flow32/flow32.h"
#include "tests/machine/poll_board.h"

namespace {

std::vector<uint8_t> ScreenNow() {
  return std::vector<uint8_t>(pc::Screen(), pc::Screen() + base::ScreenBytes);
}

TEST(StartAgain, EveryByteOfTheStateChangedAndTheNextFrameIsFrameOneAgain) {
  for (const pc::Program* program : {&flow32::Flow32Program, &flow16::Flow16Program}) {
    SCOPED_TRACE(program->name);
    flowtest::PollBoard board;
    std::vector<uint8_t> first;
    board.Run(*program, [&](uint64_t frame) {
      if (frame == 1)
        first = ScreenNow();
      return frame < 5;
    });
    auto* const bytes = static_cast<uint8_t*>(program->state.data);
    for (std::size_t i = 0; i < program->state.bytes; ++i)
      bytes[i] = static_cast<uint8_t>(~bytes[i]);
    std::vector<uint8_t> again;
    board.Run(*program, [&](uint64_t) {
      again = ScreenNow();
      return false;
    });
    EXPECT_EQ(again, first);
  }
}

}  // namespace
