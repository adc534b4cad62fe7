// What the programs' services need of the machine that runs them: its devices, and the service
// points where the PC meets the host. Only a board includes this: the machine, and the start-up
// benchmark's peers' board, which does only what a one-frame headless run needs.
#pragma once

#include <cstdint>

#include "platform/pc/devices.h"

namespace pc {

class Board {
 public:
  virtual Devices& devices() = 0;
  // Host events, requested stops and due script entries.
  virtual void ServicePoint() = 0;
  // Counts the frame, then paces, captures and shows it.
  virtual void KeyboardPoll() = 0;
  // Until a keystroke is in the BIOS buffer, then removes it.
  virtual uint16_t WaitForKeystroke() = 0;
  // Mode 03h is about to be set: the moment of the `last` capture.
  virtual void TextModeSet() = 0;
  [[noreturn]] virtual void Exit(int code) = 0;

 protected:
  ~Board() = default;
};

// The board that the services call into from now on, and that one.
void InstallBoard(Board& board);
Board& InstalledBoard();

}  // namespace pc
