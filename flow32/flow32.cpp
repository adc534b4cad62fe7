#include "flow32/flow32.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "flow32/cell_lists.h"
#include "flow32/division_tables.h"
#include "flow32/frame.h"
#include "flow32/palette.h"
#include "flow32/terrain.h"
#include "platform/pc/pc.h"

namespace {

constexpr uint8_t EscRelease = 0x81;
constexpr int32_t FlowBias = 4;

}  // namespace

void Flow32Main() {
  pc::EnableInterrupts();
  pc::SetVideoMode(base::GraphicsMode13h);
  LoadPalette();
  BuildTerrain();
  BuildCellLists();
  std::fill(std::begin(FrameBuffers), std::end(FrameBuffers), 0);
  BuildDivisionTables(FlowBias);

  uint8_t* source = FrameBuffers;
  uint8_t* destination = FrameBuffers + CellCount;
  uint8_t* const screen = pc::Screen();
  do {
    RunFrame(source, destination, screen);
    std::swap(source, destination);
  } while (pc::InPort(pc::KeyboardDataPort) != EscRelease);

  pc::BiosReadKey();  // the keystroke is discarded; the others stay for DOS
  pc::SetVideoMode(base::TextMode03h);
  pc::Exit(0);
}

const pc::Program Flow32Program{
    "flow32",
    "Light wells up in the valleys of a terrain and climbs its slopes, at 320x200.",
    "Esc ends it on release",
    pc::InterruptsAtEntry::Disabled,
    &Flow32Main,
    &LoadFlow32Data};
