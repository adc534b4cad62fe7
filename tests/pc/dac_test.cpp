/*
 * Drives the emulated VGA palette through its I/O ports and compares the resulting entries with
 * what was written. An index write selects an entry, and data writes then fill red, green and blue
 * in turn before moving to the next. Further tests cover the widening of 6-bit levels to 8 bits
 * and the effect of setting a video mode.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/base/palette.h"
#include "platform/machine/machine.h"
#include "platform/machine/testing.h"
#include "platform/pc/pc.h"

namespace {

class DacTest : public ::testing::Test {
 protected:
  // The machine is shared by the whole process, so each test clears what the one before left in
  // it.
  void SetUp() override { host::machine::testing::ResetMachine(); }
  const base::DacPalette& palette() { return host::machine::TheMachine().devices().dac.palette(); }
};

TEST_F(DacTest, OneIndexWriteThen768DataWritesFillEveryEntryInOrder) {
  pc::OutPort(pc::DacWriteIndexPort, 0);
  for (int i = 0; i < 256; ++i) {
    pc::OutPort(pc::DacDataPort, static_cast<uint8_t>(i % 64));
    pc::OutPort(pc::DacDataPort, static_cast<uint8_t>((i + 1) % 64));
    pc::OutPort(pc::DacDataPort, static_cast<uint8_t>((i + 2) % 64));
  }
  for (int i = 0; i < 256; ++i) {
    const base::DacEntry want{static_cast<uint8_t>(i % 64), static_cast<uint8_t>((i + 1) % 64),
                              static_cast<uint8_t>((i + 2) % 64)};
    ASSERT_EQ(palette()[i], want) << "entry " << i;
  }
  // The index has wrapped from 255 to 0: the next entry written is entry 0.
  pc::OutPort(pc::DacDataPort, 63);
  pc::OutPort(pc::DacDataPort, 62);
  pc::OutPort(pc::DacDataPort, 61);
  EXPECT_EQ(palette()[0], (base::DacEntry{63, 62, 61}));
  // Three writes after the wrap fill entry 0 alone; entry 1 keeps its values from the first pass.
  EXPECT_EQ(palette()[1], (base::DacEntry{1, 2, 3}));
}

TEST_F(DacTest, KeepsTheLowSixBitsAndStartsAnEntryAfreshOnAnIndexWrite) {
  pc::OutPort(pc::DacWriteIndexPort, 7);
  pc::OutPort(pc::DacDataPort, 0xFF);
  // Comes after only one of entry 7's three bytes: the next data byte must be the red of entry 9,
  // not the green of entry 7.
  pc::OutPort(pc::DacWriteIndexPort, 9);
  pc::OutPort(pc::DacDataPort, 0x40 | 5);
  pc::OutPort(pc::DacDataPort, 0x80 | 6);
  pc::OutPort(pc::DacDataPort, 0xC0 | 7);
  // The single byte written took effect at once, as 0xFF & 63 = 63; green and blue keep their
  // zeros from the reset.
  EXPECT_EQ(palette()[7], (base::DacEntry{63, 0, 0}));
  EXPECT_EQ(palette()[9], (base::DacEntry{5, 6, 7}));
}

TEST(DacLevels, EachSixBitLevelShowsAsTheNearestEightBitLevel) {
  for (int v = 0; v <= base::Dac6Max; ++v) {
    // For example, level 32 is 129.52 on the 8-bit scale and must give 130.
    const long nearest = std::lround(v * 255.0 / 63.0);
    EXPECT_EQ(base::Dac6To8(static_cast<uint8_t>(v)), nearest) << "level " << v;
  }
  EXPECT_EQ(base::Dac6To8(63), 255);
}

TEST(Video, Mode13hClearsTheScreenAndTextModeIsRecorded) {
  host::machine::testing::ResetMachine();
  pc::Screen()[0] = 9;
  // The first and last bytes are marked, so a clear that stops short is noticed.
  pc::Screen()[base::ScreenBytes - 1] = 9;
  pc::SetVideoMode(base::GraphicsMode13h);
  EXPECT_EQ(host::machine::TheMachine().devices().video.mode(), base::GraphicsMode13h);
  for (int i = 0; i < base::ScreenBytes; ++i) {
    ASSERT_EQ(pc::Screen()[i], 0) << "offset " << i;
  }
  pc::Screen()[5] = 1;
  pc::SetVideoMode(base::TextMode03h);
  EXPECT_EQ(host::machine::TheMachine().devices().video.mode(), base::TextMode03h);
}

}  // namespace
