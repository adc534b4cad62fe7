/*
 * Runs the program from start to exit: it sets up palette and terrain, runs 50 warm-up frames on
 * division tables with a bias of 4, rebuilds the tables for a bias of -2 and loops until a key
 * waits. Brightness passes from frame to frame through the Screen, which FrameStep reads back
 * before it writes.
 */
#include "flow16/flow16.h"

#include <cstdint>

#include "flow16/division_tables.h"
#include "flow16/frame_step.h"
#include "flow16/grid.h"
#include "flow16/palette.h"
#include "flow16/sparks.h"
#include "flow16/state.h"
#include "flow16/study_data.h"
#include "flow16/terrain.h"
#include "platform/pc/pc.h"

namespace flow16 {

State state;

namespace {

constexpr int16_t WarmUpFrames = 50;
constexpr int16_t WarmUpBias = 4;
constexpr int16_t FadeBias = -2;

// A key waits when the low bytes of the buffer's tail and head pointers differ; the key stays.
bool KeyWaiting() {
  const uint8_t tail = static_cast<uint8_t>(pc::ReadBiosDataWord(pc::BiosKeyboardTailOffset));
  const uint8_t head = static_cast<uint8_t>(pc::ReadBiosDataWord(pc::BiosKeyboardHeadOffset));
  return tail != head;
}

}  // namespace

void Flow16Main() {
  state.AllocateTables = true;
  pc::SetVideoMode(pc::Mode13h);
  LoadPalette();
  BuildTerrain();
  BuildDivisionTables(WarmUpBias);
  for (state.WarmUpFrame = 1; state.WarmUpFrame <= WarmUpFrames; ++state.WarmUpFrame) {
    FrameStep();
  }
  BuildDivisionTables(FadeBias);
  SetUpSparks();
  // Both stamps go onto the Screen before FrameStep, whose read-back then takes them in as
  // brightness in the same pass. The key is polled last, so at least one pass runs.
  do {
    MoveSparks();
    StampFlickers();
    FrameStep();
  } while (!KeyWaiting());
  pc::SetVideoMode(pc::TextMode03h);
  pc::Exit(0);
}

const pc::Program Flow16Program{
    .name = "flow16",
    .summary = "Light wells up in a terrain's valleys while sparks fly over it, at 160x100.",
    .ending = "Any key ends it",
    .interrupts = pc::InterruptsAtEntry::Enabled,
    .entry = &Flow16Main,
    .state = pc::StateOf<state>(),
    .inspect = &InspectPixel,
    .grid = {.across = GridColumns, .down = GridRows, .cell_width = 2, .cell_height = 2},
    .overlay = &FillOverlay,
    .uses_dos_memory = true};

}  // namespace flow16
