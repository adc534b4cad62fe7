/*
 * Stamps white cells onto the Screen for the next FrameStep to read back as brightness.
 * SetUpSparks must run once before the first MoveSparks, which steps and stamps the sparks;
 * StampFlickers then adds random cells. Each stamp records its cell and the value it wrote over,
 * so that the frame before can be rebuilt by undoing the stamps in reverse.
 */
#include "flow16/sparks.h"

#include <numbers>

#include "flow16/grid.h"
#include "flow16/state.h"
#include "platform/pc/pc.h"
#include "platform/pc/runtime.h"

namespace flow16 {

namespace {

constexpr int16_t StartX = 8000;
constexpr int16_t StartY = 5000;
constexpr int16_t SlowestSpeed = 150;
constexpr uint16_t SpeedRange = 100;
// These limits keep a spark's first cell in columns 3..156 and rows 3..96, so its 2x2 stamp
// reaches at most column 157 and row 97, still interior cells.
constexpr int16_t MinX = 300;
constexpr int16_t MaxX = 15699;
constexpr int16_t MinY = 300;
constexpr int16_t MaxY = 9699;
constexpr int16_t HundredthsPerCell = 100;

constexpr int16_t FlickerFirstColumn = 80 - 25;
constexpr uint16_t FlickerColumns = 50;
constexpr int16_t FlickerFirstRow = 50 - 20;
constexpr uint16_t FlickerRows = 40;

constexpr uint16_t White = 0xFFFF;  // 255 in both pixels

// Returns the cell's index and the value written over in `was`, kept for a person studying the
// frame.
uint16_t StampCell(uint8_t* screen, int16_t row, int16_t col, uint8_t& was) {
  const uint16_t offset = static_cast<uint16_t>(row * ScreenBytesPerCellRow + 2 * col);
  // The left pixel alone is kept, since FrameStep reads that one back as the cell.
  was = screen[offset];
  StoreCellWord(screen, offset, White);
  return static_cast<uint16_t>(row * GridColumns + col);
}

// One axis of a move: a step that would leave min..max is undone and the velocity reversed.
void Step(int16_t& position, int16_t& velocity, int16_t min, int16_t max) {
  // With x at 15600 and a velocity of 200, 15800 passes 15699: the velocity becomes -200 and x is
  // 15600 again, so x rests for that pass.
  position = static_cast<int16_t>(position + velocity);
  if (position < min || position > max) {
    velocity = static_cast<int16_t>(-velocity);
    position = static_cast<int16_t>(position + velocity);
  }
}

}  // namespace

void SetUpSparks() {
  for (int16_t spark = 0; spark < SparkCount; ++spark) {
    state.SparkX[spark] = StartX;
    state.SparkY[spark] = StartY;
    const int16_t speed = static_cast<int16_t>(pc::runtime::Random(SpeedRange) + SlowestSpeed);
    const int16_t number = static_cast<int16_t>(spark + 1);
    // For numbers 1..11 the multiples of 8 pi / 11 are eleven different directions, 2 pi / 11
    // apart; the 0.2 turns them all alike.
    const long double angle =
        static_cast<long double>(8 * number) * std::numbers::pi_v<long double> / 11 + 0.2L;
    state.SparkVx[spark] =
        static_cast<int16_t>(pc::runtime::Round(speed * pc::runtime::Cos(angle)));
    state.SparkVy[spark] =
        static_cast<int16_t>(pc::runtime::Round(speed * pc::runtime::Sin(angle)));
  }
}

void MoveSparks() {
  uint8_t* const screen = pc::Screen();
  for (int16_t spark = 0; spark < SparkCount; ++spark) {
    Step(state.SparkX[spark], state.SparkVx[spark], MinX, MaxX);
    Step(state.SparkY[spark], state.SparkVy[spark], MinY, MaxY);
    const int16_t col = static_cast<int16_t>(state.SparkX[spark] / HundredthsPerCell);
    const int16_t row = static_cast<int16_t>(state.SparkY[spark] / HundredthsPerCell);
    for (int16_t dc = 0; dc <= 1; ++dc) {
      for (int16_t dr = 0; dr <= 1; ++dr) {
        // A spark's stamps 0..3 are its first cell, the one below, the one to the right and the
        // diagonal one.
        const int stamp = 4 * spark + 2 * dc + dr;
        state.SparkCells[stamp] =
            StampCell(screen, static_cast<int16_t>(row + dr), static_cast<int16_t>(col + dc),
                      state.SparkCellsWere[stamp]);
      }
    }
    state.SparkTrack[state.SparkTrackNext][spark] = state.SparkCells[4 * spark];
  }
  // The track is a ring: the index wraps to 0, and the length stops growing once every entry is
  // filled.
  state.SparkTrackNext = static_cast<int16_t>((state.SparkTrackNext + 1) % pc::SparkTrackFrames);
  if (state.SparkTrackLength < pc::SparkTrackFrames)
    ++state.SparkTrackLength;
}

void StampFlickers() {
  uint8_t* const screen = pc::Screen();
  for (int16_t flicker = 0; flicker < FlickerCount; ++flicker) {
    const int16_t col =
        static_cast<int16_t>(FlickerFirstColumn + pc::runtime::Random(FlickerColumns));
    const int16_t row = static_cast<int16_t>(FlickerFirstRow + pc::runtime::Random(FlickerRows));
    state.FlickerCells[flicker] = StampCell(screen, row, col, state.FlickerCellsWere[flicker]);
  }
}

}  // namespace flow16
