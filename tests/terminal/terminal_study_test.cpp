// Study mode's last line and cursor in the terminal: what the line says of the frame held and of
// each kind of pixel under the cursor, and the keys that move the cursor and nothing else.
#include "platform/terminal/terminal_study.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::backend::PixelInspection;
using host::terminal::StatusLine;

const base::DacPalette NoPalette{};

// The state carries the address of `study`, so the argument must outlive it.
host::backend::ScreenState Held(const host::backend::StudyStatus& study) {
  return {nullptr, NoPalette, 0, 0, study.frame, false, &study};
}

// The cases copy this cell and alter it, so its numbers have to agree: 37+174+4 is 215, which
// divided by n+1, here 6, gives 35 in whole numbers. Index 32160 is 100*320+160.
pc::CellInspection Interior() {
  pc::CellInspection cell{.column = 160, .row = 100, .index = 32160, .interior = true};
  cell.code = 0b1010'0111;  // north-west, north-east; south-west, south, south-east
  cell.n = 5;
  cell.own = 37;
  // In the order of the code's bits, highest first. The three places whose bit is clear hold 99, a
  // number no expected line contains, so a line that listed a neighbour the code leaves out would
  // fail.
  cell.neighbours = {30, 99, 31, 99, 99, 32, 40, 41};
  cell.sum = 174;
  cell.bias = 4;
  cell.value = 35;
  return cell;
}

TEST(TerminalStudy, TheLastLineSaysTheFrameAndWhyThePixelUnderTheCursorHasItsValue) {
  // On a grid 160 cells wide, 50*160+80 is 8080. Its case asks at pixel 161,100, which halves to
  // 80,50 in whole numbers; pixel and cell differ there, so the line names both.
  pc::CellInspection spark = Interior();
  spark.column = 80, spark.row = 50, spark.index = 8080, spark.spark = true;
  // All eight neighbours count and hold 255, so (255+2040+12)/9 is 256, one past the largest
  // value. The line has to show the quotient before the clamp as well as after.
  pc::CellInspection clamped = Interior();
  clamped.code = 0xFF, clamped.n = 8, clamped.own = 255, clamped.sum = 2040;
  clamped.neighbours.fill(255);
  clamped.bias = 12, clamped.value = 255;
  const pc::CellInspection border{.column = 0, .row = 5, .index = 1600};
  struct Case {
    const char* what;
    host::backend::StudyStatus study;
    std::optional<pc::CellInspection> cell;
    host::terminal::ScreenPixel at;
    const char* line;  // the swatch's two spaces after "v 35 "
  };
  const Case cases[] = {
      {"flow32's interior cell",
       {.frame = 150},
       Interior(),
       {160, 100},
       "frame 150 (study)  cell 160,100 #32160 v 35     (37+174+4)/6=35  n 5 #.#/.o./###  "
       "read 30+31+32+40+41=174  DAC 12,40,63"},
      {"playing, and a frame typed after G",
       {.frame = 7, .playing = true, .speed_eighths = 16, .typed = "63"},
       Interior(),
       {160, 100},
       "frame 7 (study, playing at 2x) - go to frame 63_  cell 160,100 #32160 v 35     "
       "(37+174+4)/6=35  n 5 #.#/.o./###  read 30+31+32+40+41=174  DAC 12,40,63"},
      {"flow16's cell a spark stamped",
       {.frame = 100},
       spark,
       {161, 100},
       "frame 100 (study)  pixel 161,100 cell 80,50 #8080 v 35     stamped by a spark  "
       "(37+174+4)/6=35  n 5 #.#/.o./###  read 30+31+32+40+41=174  DAC 12,40,63"},
      {"a sum past the table's last value",
       {.frame = 633},
       clamped,
       {160, 100},
       "frame 633 (study)  cell 160,100 #32160 v 35     (255+2040+12)/9=256 clamped to 255  "
       "n 8 ###/#o#/###  read 255+255+255+255+255+255+255+255=2040  DAC 12,40,63"},
      {"a border cell",
       {.frame = 64},
       border,
       {0, 5},
       "frame 64 (study)  cell 0,5 #1600 v 35     border: read, never written  DAC 12,40,63"},
      {"flow16's row between cells",
       {.frame = 100},
       std::nullopt,
       {3, 101},
       "frame 100 (study)  pixel 3,101 v 35     no cell  DAC 12,40,63"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The value is 35 in each case, even where the cell's own `value` is 255: the number after v
    // comes from the pixel, which has one even where there is no cell.
    const PixelInspection pixel{.frame = c.study.frame,
                                .x = c.at.x,
                                .y = c.at.y,
                                .value = 35,
                                .colour = {12, 40, 63},
                                .cell = c.cell};
    const StatusLine line = host::terminal::StudyStatusLine(Held(c.study), pixel, true);
    EXPECT_EQ(line.text, c.line);
    ASSERT_TRUE(line.swatch);
    // Ties the swatch to the value and not to a fixed column, since `at` moves with the length of
    // the text ahead of it.
    EXPECT_EQ(line.text.substr(0, line.swatch->at).substr(line.swatch->at - 5), "v 35 ");
    EXPECT_EQ(line.swatch->length, 2u);
    EXPECT_EQ(line.swatch->colour, base::DacColour({12, 40, 63}));
  }
  // With no pixel inspected the line names the keys instead, and comparing the whole StatusLine
  // covers the swatch too.
  const host::backend::StudyStatus study{.frame = 150};
  EXPECT_EQ(host::terminal::StudyStatusLine(Held(study), std::nullopt, false),
            StatusLine{"frame 150 (study)  Alt+arrows: inspect a pixel"});
}

TEST(TerminalStudy, AltWithAnArrowMovesTheCursorWhileStudyingAndReachesNothingElse) {
  host::terminal::StudyCursor cursor;
  const base::PcKey& alt = *base::FindKey("LAlt");
  const base::PcKey& shift = *base::FindKey("LShift");
  const base::PcKey& right = *base::FindKey("Right");
  const base::PcKey& up = *base::FindKey("Up");
  // Sends one full stroke and returns what Key answered, in order: modifiers down, key down, key
  // up, modifiers up. All that was pressed is released, so no modifier stays held into the next
  // tap.
  const auto tap = [&](std::vector<const base::PcKey*> modifiers, const base::PcKey& key,
                       bool studying) {
    std::vector<bool> taken;
    for (const base::PcKey* modifier : modifiers)
      taken.push_back(cursor.Key(*modifier, base::KeyAction::Press, studying));
    taken.push_back(cursor.Key(key, base::KeyAction::Press, studying));
    taken.push_back(cursor.Key(key, base::KeyAction::Release, studying));
    for (const base::PcKey* modifier : modifiers)
      taken.push_back(cursor.Key(*modifier, base::KeyAction::Release, studying));
    return taken;
  };
  using Taken = std::vector<bool>;
  // Outside study mode, and without Alt, the keys are the program's and study mode's.
  EXPECT_EQ(tap({&alt}, right, false), (Taken{false, false, false, false}));
  EXPECT_EQ(tap({}, right, true), (Taken{false, false}));
  EXPECT_FALSE(cursor.at());
  // The first shows it at the Screen's middle, the next move it: one pixel, ten with Shift.
  EXPECT_EQ(tap({&alt}, right, true), (Taken{false, true, true, false}));
  // The first stroke only shows the cursor: Right leaves x at 160, not 161.
  EXPECT_EQ(cursor.at(), (host::terminal::ScreenPixel{160, 100}));
  tap({&alt}, right, true);
  tap({&shift, &alt}, up, true);
  EXPECT_EQ(cursor.at(), (host::terminal::ScreenPixel{161, 90}));
  // Nine taps take y from 90 to 0; the other three must neither pass the edge nor wrap.
  for (int i = 0; i < 12; ++i)
    tap({&shift, &alt}, up, true);
  EXPECT_EQ(cursor.at(), (host::terminal::ScreenPixel{161, 0}));  // held at the edge
  cursor.Hide();
  EXPECT_FALSE(cursor.at());
  tap({&alt}, up, true);
  EXPECT_EQ(cursor.at(), (host::terminal::ScreenPixel{161, 0}));  // where it stood
}

}  // namespace
