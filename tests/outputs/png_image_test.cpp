/*
 * Checks PNG captures by writing them through an output file and reading them back, or by making
 * the write fail. The first test fills the Screen and the DAC through the pc layer, then compares
 * the file with what the machine holds. The other two expect a std::runtime_error whose text names
 * the path.
 */
#include "platform/outputs/png_image.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "images.h"
#include "output_place_of.h"
#include "platform/base/palette.h"
#include "platform/machine/machine.h"
#include "platform/machine/testing.h"
#include "platform/outputs/captures.h"
#include "platform/pc/pc.h"
#include "run_program.h"

namespace {

TEST(PngImage, ACaptureReadsBackToTheScreenBytesAndTheDacInEightBitLevels) {
  host::machine::testing::ResetMachine();
  pc::SetVideoMode(base::GraphicsMode13h);
  // The byte wraps at 256, so pixel 320, the first of row 1, is (2240 + 1) mod 256 = 193.
  for (int i = 0; i < base::ScreenBytes; ++i)
    pc::Screen()[i] = static_cast<uint8_t>(i * 7 + i / 320);
  pc::OutPort(pc::DacWriteIndexPort, 0);
  // The DAC steps to its next entry after three writes, red, green and blue, so one index write
  // serves all 256. Values stay within six bits: entry 21 gets 63, 0, 1.
  for (int i = 0; i < 256 * 3; ++i)
    pc::OutPort(pc::DacDataPort, static_cast<uint8_t>(i % 64));
  const host::machine::Machine& machine = host::machine::TheMachine();

  const std::string path = flowtest::MakeTempDir() + "/screen.png";
  {
    // The block ends the OutputFile's life before the path is read back.
    host::outputs::OutputFile file(flowtest::PlaceOf(path));
    host::outputs::WriteIndexedPng(file, machine.devices().video.screen(),
                                   machine.devices().dac.palette());
  }
  const flowtest::IndexedImage image = flowtest::ReadIndexedPng(path);

  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 200);
  EXPECT_TRUE(
      std::equal(image.pixels.begin(), image.pixels.end(), machine.devices().video.screen()));
  ASSERT_EQ(image.palette.size(), 256u);
  for (int i = 0; i < 256; ++i) {
    const base::DacEntry& entry = machine.devices().dac.palette()[i];
    const std::array<uint8_t, 3> want = {base::Dac6To8(entry.red), base::Dac6To8(entry.green),
                                         base::Dac6To8(entry.blue)};
    ASSERT_EQ(image.palette[i], want) << "entry " << i;
  }
  // Pixels 5 wide by 6 tall, as a 4:3 display shows 320x200.
  EXPECT_EQ(image.pixels_per_unit_x * 5, image.pixels_per_unit_y * 6);
}

TEST(PngImage, AFileThatCannotBeWrittenIsAnErrorNamingIt) {
  host::outputs::OutputPlace place = flowtest::PlaceInRemovedFolder("x.png");
  // Copied first, as the place is moved from below.
  const std::string path = place.path;
  try {
    host::outputs::OutputFile file(std::move(place));
    FAIL() << "opened";
  } catch (const std::runtime_error& error) {
    EXPECT_TRUE(std::string(error.what()).starts_with("cannot write \"" + path + "\": "))
        << error.what();
  }
}

// A snapshot (F12) is written as any capture: what its name leads to is checked at the write.
TEST(PngImage, ACaptureNeverReplacesWhatIsNotARegularFile) {
  const host::machine::Machine& machine = host::machine::TheMachine();
  const std::string dir = flowtest::MakeTempDir();
  ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);
  // The target is relative, so it resolves inside `dir` to the pipe.
  std::filesystem::create_symlink("pipe", dir + "/flow32-7.png");
  host::outputs::Captures snapshots("flow32", host::outputs::OpenOutputFolder(dir), dir, {}, {});
  try {
    snapshots.CaptureFrame(7, machine.devices().video.screen(), machine.devices().dac.palette());
    FAIL() << "written";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(error.what(), "cannot write \"" + dir + "/flow32-7.png\": a named pipe");
  }
  EXPECT_TRUE(std::filesystem::is_fifo(dir + "/pipe"));
  // Just the pipe and the link: the failed write left no temporary file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2);
}

}  // namespace
