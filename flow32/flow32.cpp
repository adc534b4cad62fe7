#include "flow32/flow32.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "flow32/cell_lists.h"
#include "flow32/division_tables.h"
#include "flow32/frame.h"
#include "flow32/grid.h"
#include "flow32/palette.h"
#include "flow32/state.h"
#include "flow32/study_data.h"
#include "flow32/terrain.h"
#include "platform/pc/pc.h"

namespace flow32 {

State state;

namespace {

constexpr uint8_t EscRelease = 0x81;
constexpr int32_t FlowBias = 4;

}  // namespace

void Flow32Main() {
  pc::EnableInterrupts();
  pc::SetVideoMode(pc::Mode13h);
  LoadPalette();
  BuildTerrain();
  BuildCellLists();
  std::fill(std::begin(state.FrameBuffers), std::end(state.FrameBuffers), 0);
  BuildDivisionTables(FlowBias);

  // The roles live in the state, so that the state at a poll is all the loop goes on from.
  state.source = 0;
  state.destination = CellCount;
  uint8_t* const screen = pc::Screen();
  do {
    RunFrame(state.FrameBuffers + state.source, state.FrameBuffers + state.destination, screen);
    std::swap(state.source, state.destination);
  } while (pc::InPort(pc::KeyboardDataPort) != EscRelease);

  pc::BiosReadKey();  // the keystroke is discarded; the others stay for DOS
  pc::SetVideoMode(pc::TextMode03h);
  pc::Exit(0);
}

const pc::Program Flow32Program{
    .name = "flow32",
    .summary = "Light wells up in the valleys of a terrain and climbs its slopes, at 320x200.",
    .ending = "Esc ends it on release",
    .interrupts = pc::InterruptsAtEntry::Disabled,
    .entry = &Flow32Main,
    .state = pc::StateOf<state>(),
    .inspect = &InspectPixel,
    .grid = {.across = GridWidth, .down = GridHeight},
    .overlay = &FillOverlay};

}  // namespace flow32
