// What flow16 tells of a pixel at a poll, from its own state, against the golden frames before
// and at that poll: a cell that a spark or a flicker stamped was read white, its other
// neighbours as the frame before left them, the neighbours counted are the slope code's bits,
// and the division gives the Screen's value.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <optional>
#include <string>
#include <vector>

#include "flow16/flow16.h"
#include "flow16/grid.h"
#include "flow16/state.h"
#include "images.h"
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

}  // namespace
