/*
 * Runs a program on a board that gives it one Esc, pressed and released at the first keyboard
 * poll, and turns the program's exit into the end of the process.
 */
#include "bench/one_frame_board.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/base/exit_codes.h"
#include "platform/base/keys.h"
#include "platform/pc/board.h"
#include "platform/pc/devices.h"

namespace flowbench {

namespace {

class OneFrameBoard final : public pc::Board {
 public:
  pc::Devices& devices() override { return devices_; }

  void ServicePoint() override {}

  void KeyboardPoll() override {
    // Later polls are only counted, so the Esc is never repeated.
    if (++polls_ != 1)
      return;
    const base::PcKey& esc = *base::FindKey("Esc");
    devices_.KeyEvent(esc, base::KeyAction::Press);
    devices_.KeyEvent(esc, base::KeyAction::Release);
  }

  uint16_t WaitForKeystroke() override {
    // No further key can come, so waiting on an empty buffer would never end.
    if (devices_.bios.Empty()) {
      std::fputs("start-up peer: the program waits for a key after its one Esc\n", stderr);
      std::exit(base::ExitScriptOutOfKeys);
    }
    return devices_.bios.RemoveOldest();
  }

  void TextModeSet() override {}

  [[noreturn]] void Exit(int code) override { std::exit(code); }

 private:
  pc::Devices devices_;
  uint64_t polls_ = 0;
};

}  // namespace

void RunOneFrame(const pc::Program& program) {
  static OneFrameBoard board;
  pc::InstallBoard(board);
  pc::EnterProgram(program);
}

}  // namespace flowbench
