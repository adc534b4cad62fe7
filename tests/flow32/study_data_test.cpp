// What flow32 tells of a pixel at a poll, from its own state, against the golden frames before
// and at that poll: the values read are the frame before's, the neighbours counted are the slope
// code's bits, and the division gives the Screen's value.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "flow32/flow32.h"
#include "flow32/grid.h"
#include "images.h"
#include "platform/base/argb_palette.h"
#include "platform/picture/overlay_picture.h"
#include "tests/flow32/started_program.h"
#include "tests/machine/poll_board.h"

namespace {

using flow32::CellCount;
using flow32::GridWidth;

constexpr uint64_t Frame = 64;

flowtest::IndexedImage Golden(uint64_t frame) {
  return flowtest::ReadIndexedPng(std::string(GOLDEN_DIR) + "/flow32-" + std::to_string(frame) +
                                  ".png");
}

struct Seen {
  int cell;
  uint8_t code;  // worked out from the Terrain
  std::optional<pc::CellInspection> inspection;
};

TEST(Flow32Inspection, ValleyAndSlopeCellsAtFrame64ExplainTheGoldenFrame) {
  const flowtest::IndexedImage before = Golden(Frame - 1), after = Golden(Frame);
  // The valley's floor, the first cells with eight and with no neighbours that count, a border.
  constexpr int Valley = 100 * GridWidth + 160, Border = 5;
  std::vector<Seen> seen;
  flowtest::PollBoard board;
  board.Run(flow32::Flow32Program, [&](uint64_t frame) {
    if (frame < Frame)
      return true;
    std::vector<int> cells = {Valley, Border};
    for (const uint8_t wanted : {0xFF, 0x00}) {
      for (int cell = 0; cell < CellCount; ++cell) {
        if (!flow32test::IsBorder(cell) && cell != Valley &&
            flow32test::ExpectedSlopeCode(cell) == wanted) {
          cells.push_back(cell);
          break;
        }
      }
    }
    for (const int cell : cells) {
      seen.push_back({cell,
                      flow32test::IsBorder(cell) ? uint8_t{0} : flow32test::ExpectedSlopeCode(cell),
                      flow32::Flow32Program.inspect(cell % GridWidth, cell / GridWidth)});
    }
    return false;
  });
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[2].code, 0xFF);
  EXPECT_EQ(seen[3].code, 0x00);
  for (const Seen& s : seen) {
    SCOPED_TRACE("(" + std::to_string(s.cell % GridWidth) + ", " +
                 std::to_string(s.cell / GridWidth) + ")");
    ASSERT_TRUE(s.inspection);
    const pc::CellInspection& cell = *s.inspection;
    EXPECT_EQ(cell.index, s.cell);
    if (s.cell == Border) {
      EXPECT_FALSE(cell.interior);
      EXPECT_EQ(after.pixels[s.cell], 0);  // read as a neighbour, never written
      continue;
    }
    ASSERT_TRUE(cell.interior);
    EXPECT_EQ(cell.code, s.code);
    EXPECT_EQ(cell.n, std::popcount(s.code));
    EXPECT_EQ(cell.own, before.pixels[s.cell]);
    int sum = 0;
    for (int bit = 0; bit < 8; ++bit) {
      const int neighbour = s.cell + flow32::NeighbourOffsets[bit];
      EXPECT_EQ(cell.neighbours[bit], before.pixels[neighbour]) << "bit " << 7 - bit;
      if (s.code & (0x80 >> bit))
        sum += before.pixels[neighbour];
    }
    EXPECT_EQ(cell.sum, sum);
    EXPECT_EQ(cell.bias, 4);
    EXPECT_EQ(cell.value, std::min(255, (cell.own + sum + 4) / (cell.n + 1)));
    EXPECT_EQ(cell.value, after.pixels[s.cell]);
  }
}

// The overlays of frame 64 as study mode draws them: each neighbour count's colour covers as many
// cells as have codes of that many bits, and the changed cells are those the golden frames 63 and
// 64 differ in.
TEST(Flow32Overlays, NeighbourCountsAndChangedCellsAtFrame64) {
  const flowtest::IndexedImage before = Golden(Frame - 1), after = Golden(Frame);
  const pc::CellGrid grid = flow32::Flow32Program.grid;
  host::backend::OverlayMap counts{
      .which = pc::Overlay::NeighbourCount, .grid = grid, .cells = std::vector<uint8_t>(CellCount)};
  host::backend::OverlayMap changed{
      .which = pc::Overlay::Changed, .grid = grid, .cells = std::vector<uint8_t>(CellCount)};
  std::map<uint32_t, int> expected;
  std::vector<uint8_t> screen;
  base::ArgbPalette colours{};
  flowtest::PollBoard board;
  board.Run(flow32::Flow32Program, [&](uint64_t frame) {
    if (frame < Frame)
      return true;
    EXPECT_TRUE(flow32::Flow32Program.overlay(counts.which, counts.cells.data()));
    EXPECT_TRUE(flow32::Flow32Program.overlay(changed.which, changed.cells.data()));
    EXPECT_FALSE(flow32::Flow32Program.overlay(pc::Overlay::Sparks, changed.cells.data()));
    for (int cell = 0; cell < CellCount; ++cell) {
      ++expected[flow32test::IsBorder(cell) ? host::picture::BorderColour
                                            : host::picture::NeighbourCountColours[std::popcount(
                                                  flow32test::ExpectedSlopeCode(cell))]];
    }
    screen.assign(board.devices().video.screen(), board.devices().video.screen() + CellCount);
    colours = base::ArgbColours(board.devices().dac.palette());
    return false;
  });
  std::map<uint32_t, int> drawn;
  for (const uint32_t pixel : host::picture::OverlayPixels(counts, screen.data(), colours))
    ++drawn[pixel];
  EXPECT_EQ(drawn, expected);
  EXPECT_EQ(drawn.size(), 10u);  // n = 0 to 8 and the border

  const std::vector<uint32_t> marks = host::picture::OverlayPixels(changed, screen.data(), colours);
  int differing = 0;
  for (int cell = 0; cell < CellCount; ++cell) {
    const bool differs = before.pixels[cell] != after.pixels[cell];
    differing += differs ? 1 : 0;
    ASSERT_EQ(marks[cell] == host::picture::ChangedColour, differs) << "cell " << cell;
  }
  EXPECT_GT(differing, 0);
  EXPECT_LT(differing, CellCount);
}

}  // namespace
