// A program entered again after every byte of its state was changed runs as its first entry did:
// the state's reset, which each start under FLOW_LOOP does, leaves nothing of the run before.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "flow16/flow16.h"
#include "flow32/flow32.h"
#include "platform/pc/board.h"
#include "platform/pc/devices.h"
#include "platform/pc/pc.h"

namespace {

struct LeaveProgram {};

constexpr uint64_t PollsPerEntry = 5;

// Enters a program on freshly reset devices, as the machine's loop does, keeps the Screen of its
// first poll and leaves it at a later one.
class FirstFrameBoard final : public pc::Board {
 public:
  pc::Devices& devices() override { return devices_; }
  void ServicePoint() override {}
  void KeyboardPoll() override {
    if (++polls_ == 1)
      first_frame_.assign(pc::Screen(), pc::Screen() + base::ScreenBytes);
    if (polls_ == PollsPerEntry)
      throw LeaveProgram{};
  }
  uint16_t WaitForKeystroke() override { throw LeaveProgram{}; }
  void TextModeSet() override {}
  [[noreturn]] void Exit(int) override { throw LeaveProgram{}; }

  std::vector<uint8_t> FirstFrame(const pc::Program& program) {
    devices_.Reset(pc::DefaultDosMemoryBytes);
    polls_ = 0;
    first_frame_.clear();
    try {
      pc::EnterProgram(program);
    } catch (const LeaveProgram&) {
    }
    return first_frame_;
  }

 private:
  pc::Devices devices_;
  uint64_t polls_ = 0;
  std::vector<uint8_t> first_frame_;
};

TEST(StartAgain, EveryByteOfTheStateChangedAndTheNextFrameIsFrameOneAgain) {
  for (const pc::Program* program : {&flow32::Flow32Program, &flow16::Flow16Program}) {
    SCOPED_TRACE(program->name);
    FirstFrameBoard board;
    pc::InstallBoard(board);
    const std::vector<uint8_t> first = board.FirstFrame(*program);
    ASSERT_EQ(first.size(), std::size_t{base::ScreenBytes});
    auto* const bytes = static_cast<uint8_t*>(program->state.data);
    for (std::size_t i = 0; i < program->state.bytes; ++i)
      bytes[i] = static_cast<uint8_t>(~bytes[i]);
    EXPECT_EQ(board.FirstFrame(*program), first);
  }
}

}  // namespace
