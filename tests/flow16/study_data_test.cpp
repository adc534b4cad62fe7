// What flow16 tells of a pixel at a poll, from its own state, against the golden frames before
// and at that poll: a cell that a spark or a flicker stamped was read white, its other
// neighbours as the frame before left them, the neighbours counted are the slope code's bits,
// and the division gives the Screen's value.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "flow16/flow16.h"
#include "flow16/grid.h"
#include "flow16/state.h"
#include "images.h"
#include "platform/base/argb_palette.h"
#include "platform/picture/overlay_picture.h"
#include "start_up_record.h"
#include "tests/machine/poll_board.h"

namespace {

using flow16::GridColumns;

constexpr uint64_t Frame = 100;
constexpr int FadeBias = -2;

flowtest::IndexedImage Golden(uint64_t frame) {
  return flowtest::ReadIndexedPng(std::string(GOLDEN_DIR) + "/flow16-" + std::to_string(frame) +
                                  ".png");
}

int PixelOf(int cell) {
  return (cell / GridColumns) * flow16::ScreenBytesPerCellRow + 2 * (cell % GridColumns);
}

// The slope code from the terrain as start-up left it: a bit for each strictly lower neighbour.
uint8_t CodeOf(int cell) {
  const std::vector<uint8_t>& terrain = flow16test::StartUp().terrain;
  uint8_t code = 0;
  for (int bit = 0; bit < 8; ++bit) {
    if (terrain[cell + flow16::NeighbourOffsets[bit]] < terrain[cell])
      code = static_cast<uint8_t>(code | (0x80 >> bit));
  }
  return code;
}

TEST(Flow16Inspection, CellsStampedAtFrame100ExplainTheGoldenFrame) {
  flow16test::StartUp();  // before the board below takes the services over
  const flowtest::IndexedImage before = Golden(Frame - 1), after = Golden(Frame);
  std::vector<uint16_t> stamped;
  int spark_cell = 0, flicker_cell = 0;
  std::optional<pc::CellInspection> spark, flicker, border, odd_row;
  flowtest::PollBoard board;
  board.Run(flow16::Flow16Program, [&](uint64_t frame) {
    if (frame < Frame)
      return true;
    const flow16::State& state = flow16::state;
    stamped.assign(state.SparkCells.begin(), state.SparkCells.end());
    stamped.insert(stamped.end(), state.FlickerCells.begin(), state.FlickerCells.end());
    spark_cell = state.SparkCells[0];
    flicker_cell =
        *std::find_if(state.FlickerCells.begin(), state.FlickerCells.end(), [&](uint16_t cell) {
          return std::find(state.SparkCells.begin(), state.SparkCells.end(), cell) ==
                 state.SparkCells.end();
        });
    const auto inspect = [](int cell) {
      return flow16::Flow16Program.inspect(2 * (cell % GridColumns), 2 * (cell / GridColumns));
    };
    spark = inspect(spark_cell);
    flicker = inspect(flicker_cell);
    border = flow16::Flow16Program.inspect(9, 0);
    odd_row = flow16::Flow16Program.inspect(40, 51);
    return false;
  });
  const auto is_stamped = [&](int cell) {
    return std::find(stamped.begin(), stamped.end(), cell) != stamped.end();
  };
  ASSERT_TRUE(spark && flicker && border);
  EXPECT_FALSE(odd_row);  // the odd rows stay black and show no cell
  EXPECT_EQ(border->column, 4);
  EXPECT_FALSE(border->interior);
  EXPECT_EQ(after.pixels[PixelOf(4)], 0);  // read as a neighbour, never written
  EXPECT_TRUE(spark->spark);
  EXPECT_TRUE(flicker->flicker);
  EXPECT_FALSE(flicker->spark);
  for (const auto& [cell, seen] :
       {std::pair{spark_cell, *spark}, std::pair{flicker_cell, *flicker}}) {
    SCOPED_TRACE("cell " + std::to_string(cell));
    ASSERT_TRUE(seen.interior);
    EXPECT_EQ(seen.index, cell);
    EXPECT_EQ(seen.code, CodeOf(cell));
    EXPECT_EQ(seen.n, std::popcount(seen.code));
    EXPECT_EQ(seen.own, 255);  // stamped white before the frame read it
    int sum = 0;
    for (int bit = 0; bit < 8; ++bit) {
      const int neighbour = cell + flow16::NeighbourOffsets[bit];
      const int read = is_stamped(neighbour) ? 255 : before.pixels[PixelOf(neighbour)];
      EXPECT_EQ(seen.neighbours[bit], read) << "bit " << 7 - bit;
      if (seen.code & (0x80 >> bit))
        sum += read;
    }
    EXPECT_EQ(seen.sum, sum);
    EXPECT_EQ(seen.bias, FadeBias);
    EXPECT_EQ(seen.value, std::clamp((seen.own + sum + FadeBias) / (seen.n + 1), 0, 255));
    EXPECT_EQ(seen.value, after.pixels[PixelOf(cell)]);
  }
}

// The overlays of frame 100 as study mode draws them: each neighbour count's colour covers as many
// cells (of four pixels each) as have codes of that many bits; the changed cells are those the
// golden frames 99 and 100 differ in; the sparks' stamps are this frame's, and their track holds
// the frame before's.
TEST(Flow16Overlays, NeighbourCountsChangedCellsAndSparksAtFrame100) {
  flow16test::StartUp();
  const flowtest::IndexedImage before = Golden(Frame - 1), after = Golden(Frame);
  const pc::CellGrid grid = flow16::Flow16Program.grid;
  const auto map_of = [&](pc::Overlay which) {
    return host::backend::OverlayMap{
        .which = which, .grid = grid, .cells = std::vector<uint8_t>(flow16::CellCount)};
  };
  host::backend::OverlayMap counts = map_of(pc::Overlay::NeighbourCount),
                            changed = map_of(pc::Overlay::Changed),
                            sparks = map_of(pc::Overlay::Sparks);
  std::vector<uint16_t> sparks_before, sparks_now, flickers_now;
  std::vector<uint8_t> screen;
  base::ArgbPalette colours{};
  flowtest::PollBoard board;
  board.Run(flow16::Flow16Program, [&](uint64_t frame) {
    if (frame == Frame - 1)
      sparks_before.assign(flow16::state.SparkCells.begin(), flow16::state.SparkCells.end());
    if (frame < Frame)
      return true;
    for (host::backend::OverlayMap* map : {&counts, &changed, &sparks})
      EXPECT_TRUE(flow16::Flow16Program.overlay(map->which, map->cells.data()));
    sparks_now.assign(flow16::state.SparkCells.begin(), flow16::state.SparkCells.end());
    flickers_now.assign(flow16::state.FlickerCells.begin(), flow16::state.FlickerCells.end());
    screen.assign(board.devices().video.screen(),
                  board.devices().video.screen() + base::ScreenBytes);
    colours = base::ArgbColours(board.devices().dac.palette());
    return false;
  });
  std::map<uint32_t, int> expected, drawn;
  for (int cell = 0; cell < flow16::CellCount; ++cell) {
    const int column = cell % GridColumns, row = cell / GridColumns;
    const bool border =
        column == 0 || row == 0 || column == GridColumns - 1 || row == flow16::GridRows - 1;
    expected[border ? host::picture::BorderColour
                    : host::picture::NeighbourCountColours[std::popcount(CodeOf(cell))]] += 4;
  }
  for (const uint32_t pixel : host::picture::OverlayPixels(counts, screen.data(), colours))
    ++drawn[pixel];
  EXPECT_EQ(drawn, expected);

  const std::vector<uint32_t> marks = host::picture::OverlayPixels(changed, screen.data(), colours);
  int differing = 0;
  for (int cell = 0; cell < flow16::CellCount; ++cell) {
    const int pixel = PixelOf(cell);
    const bool differs = before.pixels[pixel] != after.pixels[pixel];
    differing += differs ? 1 : 0;
    ASSERT_EQ(marks[pixel] == host::picture::ChangedColour, differs) << "cell " << cell;
    ASSERT_EQ(marks[pixel + base::ScreenWidth + 1], marks[pixel]) << "cell " << cell;
  }
  EXPECT_GT(differing, 0);

  const auto among = [](const std::vector<uint16_t>& cells, int cell) {
    return std::find(cells.begin(), cells.end(), cell) != cells.end();
  };
  for (int cell = 0; cell < flow16::CellCount; ++cell) {
    const uint8_t value = sparks.cells[cell];
    if (among(sparks_now, cell)) {
      EXPECT_EQ(value, pc::SparkNow) << "cell " << cell;
    } else if (among(flickers_now, cell)) {
      EXPECT_EQ(value, pc::FlickerNow) << "cell " << cell;
    } else if (among(sparks_before, cell)) {
      EXPECT_EQ(value, 2) << "cell " << cell;  // a frame ago
    }
  }
}

}  // namespace
