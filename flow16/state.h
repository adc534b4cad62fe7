// Everything flow16 keeps: the fixed arrays of its design, its counters and the tables' bias, in
// one plain struct, so that loading the program is one assignment and a copy of it is the whole
// program as it stands at a keyboard poll.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "flow16/division_tables.h"
#include "flow16/grid.h"
#include "flow16/sparks.h"
#include "flow16/terrain.h"
#include "platform/pc/study_data.h"

namespace flow16 {

struct State {
  // Entry k = (k div 5) x 320: cell i lies at Screen offset 2 x i + RowOffsets[i >> 5].
  std::array<uint16_t, RowOffsetCount> RowOffsets{};
  // Raw heights; once the lists are built, the word of an interior cell is its next-link.
  std::array<int16_t, CellCount> RawTerrain{};
  // The smoothed heights (the terrain), until the first frame step makes it the brightness
  // snapshot.
  std::array<uint8_t, CellCount> CellGrid{};
  // 1 + the number of set bits of the code: the divisor, and the number of its division table.
  std::array<uint8_t, SlopeCodeCount> CodeDivisors{};
  // First cell of each code's list, or ListEnd.
  std::array<uint16_t, SlopeCodeCount> CellListHeads{};

  // While set, BuildDivisionTables obtains its blocks from DOS memory; the first build clears it.
  bool AllocateTables = false;
  // DivisionTables[d - 1] is the block for divisor d, in DOS memory.
  std::array<uint16_t*, DivisorCount> DivisionTables{};
  int16_t bias = 0;  // of the tables as last built

  // The division table and the neighbour offsets of the code in hand; for a code with n set bits
  // the first n offsets are its own, and only they are read.
  const uint16_t* ActiveTable = nullptr;
  std::array<int16_t, 8> ActiveOffsets{};

  // Spark state in hundredths of a cell (positions) and hundredths of a cell per frame
  // (velocities); y grows down the screen. Spark number i (1..11) is at index i - 1.
  std::array<int16_t, SparkCount> SparkX{};
  std::array<int16_t, SparkCount> SparkY{};
  std::array<int16_t, SparkCount> SparkVx{};
  std::array<int16_t, SparkCount> SparkVy{};

  // The cells the last main-loop pass stamped, each spark's four first, and the values the
  // stamps wrote over; each spark's first cell of the last SparkTrackFrames passes, the latest at
  // SparkTrackNext - 1; and the terrain's smoothed heights: for a person studying the frame,
  // which the Screen alone cannot tell.
  std::array<uint16_t, 4 * SparkCount> SparkCells{};
  std::array<uint16_t, FlickerCount> FlickerCells{};
  std::array<uint8_t, 4 * SparkCount> SparkCellsWere{};
  std::array<uint8_t, FlickerCount> FlickerCellsWere{};
  std::array<std::array<uint16_t, SparkCount>, pc::SparkTrackFrames> SparkTrack{};
  int16_t SparkTrackNext = 0;
  int16_t SparkTrackLength = 0;
  std::array<uint8_t, CellCount> Heights{};

  int16_t WarmUpFrame = 0;  // the warm-up's frame counter, 1..50
};

static_assert(std::is_trivially_copyable_v<State>);

extern State state;

}  // namespace flow16
