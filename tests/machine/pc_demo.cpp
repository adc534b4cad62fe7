// A small program that uses the PC as the effects do: mode 13h, the palette, drawing, polling
// port 60h until Esc is released, one keystroke through the BIOS, text mode, exit.
#include <cstdint>

#include "platform/pc/pc.h"

namespace {

constexpr uint8_t EscRelease = 0x81;

void DemoMain() {
  pc::EnableInterrupts();
  pc::SetVideoMode(pc::Mode13h);
  pc::OutPort(pc::DacWriteIndexPort, 0);
  for (int i = 0; i < 256; ++i) {
    pc::OutPort(pc::DacDataPort, static_cast<uint8_t>(i / 4));
    pc::OutPort(pc::DacDataPort, 0);
    pc::OutPort(pc::DacDataPort, static_cast<uint8_t>(63 - i / 4));
  }
  uint8_t* screen = pc::Screen();
  for (uint8_t frame = 1;; ++frame) {
    for (int i = 0; i < base::ScreenBytes; ++i)
      screen[i] = frame;  // frame N shows index N
    if (pc::InPort(pc::KeyboardDataPort) == EscRelease)
      break;
  }
  pc::BiosReadKey();
  pc::SetVideoMode(pc::TextMode03h);
  pc::Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  pc::Run({.name = "pc_demo",
           .summary = "A test of the stand-in PC.",
           .ending = "Esc ends it on release",
           .interrupts = pc::InterruptsAtEntry::Disabled,
           .entry = &DemoMain},
          argc, argv);
}
