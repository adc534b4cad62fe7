// A board of the PC's services with nothing of a run around them: it enters a program on fresh
// devices, as the machine's loop does, and hands each of its keyboard polls to the test.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/pc/board.h"
#include "platform/pc/devices.h"
#include "platform/pc/pc.h"

namespace flowtest {

class PollBoard final : public pc::Board {
 public:
  PollBoard() { pc::InstallBoard(*this); }

  // Enters `program` and calls `poll` at each of its polls, with the frame's number, until it
  // returns false; then leaves the program there.
  void Run(const pc::Program& program, const std::function<bool(uint64_t frame)>& poll) {
    struct LeaveProgram {};
    devices_.Reset(pc::DefaultDosMemoryBytes);
    frames_ = 0;
    poll_ = [&](uint64_t frame) {
      if (!poll(frame))
        throw LeaveProgram{};
    };
    try {
      pc::EnterProgram(program);
    } catch (const LeaveProgram&) {
    }
  }

  pc::Devices& devices() override { return devices_; }
  void ServicePoint() override {}
  void KeyboardPoll() override { poll_(++frames_); }
  uint16_t WaitForKeystroke() override { std::abort(); }  // no key ever comes
  void TextModeSet() override {}
  [[noreturn]] void Exit(int) override { std::abort(); }

 private:
  pc::Devices devices_;
  uint64_t frames_ = 0;
  std::function<void(uint64_t)> poll_;
};

}  // namespace flowtest
