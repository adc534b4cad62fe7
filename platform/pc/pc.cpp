// The program-facing services, each a call into the board the machine installed.
#include "platform/pc/pc.h"

#include <cstdlib>

#include "platform/pc/board.h"

namespace pc {

namespace {

// Not owned, and null until InstallBoard; the services use it unchecked, so the board must be
// installed first and outlive their calls.
Board* board = nullptr;

}  // namespace

void InstallBoard(Board& installed) {
  board = &installed;
}

Board& InstalledBoard() {
  return *board;
}

void EnterProgram(const Program& program) {
  Devices& devices = board->devices();
  // When the program enters with interrupts disabled, key bytes wait in the controller until
  // EnableInterrupts delivers them.
  devices.keyboard.SetInterruptsEnabled(program.interrupts == InterruptsAtEntry::Enabled,
                                        devices.bios);
  if (program.state.reset != nullptr)
    program.state.reset();
  program.entry();
  Exit(0);
}

void EnableInterrupts() {
  Devices& devices = board->devices();
  devices.keyboard.SetInterruptsEnabled(true, devices.bios);
}

void SetVideoMode(uint8_t mode) {
  board->ServicePoint();
  // Told before SetMode, while the video still records the old mode.
  if (mode == base::TextMode03h)
    board->TextModeSet();
  board->devices().video.SetMode(mode);
}

void OutPort(uint16_t port, uint8_t value) {
  Dac& dac = board->devices().dac;
  if (port == DacWriteIndexPort) {
    dac.WriteIndex(value);
  } else if (port == DacDataPort) {
    dac.WriteData(value);
  }
}

uint8_t InPort(uint16_t port) {
  constexpr uint8_t FloatingBus = 0xFF;
  if (port != KeyboardDataPort)
    return FloatingBus;
  // The poll comes before the read, so a byte delivered during it is the one returned.
  board->KeyboardPoll();
  return board->devices().keyboard.port60();
}

uint8_t* Screen() {
  return board->devices().video.screen();
}

uint16_t ReadBiosDataWord(uint16_t offset) {
  // A program waiting for a key compares head with tail; only the tail read is a poll, so one
  // comparison counts one frame.
  if (offset == BiosKeyboardTailOffset) {
    board->KeyboardPoll();
  } else if (offset == BiosKeyboardHeadOffset) {
    board->ServicePoint();
  }
  return board->devices().bios.DataWord(offset);
}

uint16_t BiosReadKey() {
  return board->WaitForKeystroke();
}

void Exit(uint8_t code) {
  board->Exit(code);
  std::abort();  // the board's Exit does not return, which a call through its interface cannot say
}

}  // namespace pc
