// Runs the built flow16 headless and checks what it leaves behind: exit code, report, captures.
#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "flow16/division_tables.h"
#include "flow16/frame_step.h"
#include "flow16/sparks.h"
#include "flow16/state.h"
#include "flow16/terrain.h"
#include "golden_frame.h"
#include "images.h"
#include "platform/machine/testing.h"
#include "platform/pc/pc.h"
#include "run_program.h"

namespace {

constexpr int GraphicsMode13h = 0x13;
constexpr int TextMode03h = 0x03;
constexpr int KeyAWord = 0x1E61;  // scan code 1Eh, character 'a'
// A table holds a 16-bit entry for each sum of up to nine pixels, 0 to 9 x 255 = 2295, which makes
// 2296 x 2 = 4592 bytes.
constexpr int BlockBytes = 4592;

flowtest::RunResult RunFlow16(const flowtest::SettingList& settings) {
  return flowtest::RunProgram(FLOW16_PATH, settings);
}

// The Screen of the first main-loop pass, computed here in the program's order.
std::vector<uint8_t> ExpectedFirstFrame() {
  using namespace flow16;
  // A fresh machine and a set flag make the first table build obtain its nine blocks; the second
  // build finds the flag cleared and refills the same blocks.
  host::machine::testing::ResetMachine();
  state.AllocateTables = true;
  // The terrain must come before the sparks: their speeds and directions are drawn from the
  // sequence where the terrain left it, so another order would give another picture.
  BuildTerrain();
  BuildDivisionTables(4);
  for (int frame = 1; frame <= 50; ++frame) {
    FrameStep();
  }
  BuildDivisionTables(-2);
  SetUpSparks();
  // One main-loop pass: sparks and flickers go onto the Screen before the averaging, so the step
  // reads their cells as 255 and spreads their light to higher neighbours.
  MoveSparks();
  StampFlickers();
  FrameStep();
  return std::vector<uint8_t>(pc::Screen(), pc::Screen() + base::ScreenBytes);
}

// A grid cell is two equal pixels side by side on an even row, with a black odd row below. The
// walk stops at the first mismatch, but an ASSERT leaves this function only, so the calling test
// goes on.
void ExpectCellImage(const flowtest::IndexedImage& image, const std::string& name) {
  ASSERT_EQ(image.width, base::ScreenWidth) << name;
  ASSERT_EQ(image.height, base::ScreenHeight) << name;
  for (int y = 0; y < base::ScreenHeight; ++y) {
    for (int x = 0; x < base::ScreenWidth; x += 2) {
      const uint8_t left = image.pixels[y * base::ScreenWidth + x];
      const uint8_t right = image.pixels[y * base::ScreenWidth + x + 1];
      if (y % 2 == 1) {
        ASSERT_EQ(left | right, 0) << name << ": odd row " << y << " lit at x " << x;
      } else {
        ASSERT_EQ(left, right) << name << ": cell pixels differ at x " << x << ", y " << y;
      }
    }
  }
}

// The key is already waiting when the main loop begins, yet one pass is still made, because the
// loop looks for a key after its pass and not before it.
TEST(Flow16Run, KeyPressedDuringStartUpEndsTheRunAfterOnePass) {
  const std::string dir = flowtest::MakeTempDir();
  const flowtest::RunResult result = RunFlow16({{"FLOW_KEYS", "0:A"},
                                                {"FLOW_REPORT", dir + "/report.json"},
                                                {"FLOW_CAPTURE", dir},
                                                {"FLOW_CAPTURE_FRAMES", "1,last"}});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "");

  const nlohmann::json report = flowtest::ReadJson(dir + "/report.json");
  EXPECT_EQ(report["program"], "flow16");
  EXPECT_EQ(report["exit_code"], 0);
  EXPECT_EQ(report["frames"], 1);
  EXPECT_EQ(report["video_mode"], TextMode03h);
  // The word is still in the buffer at exit: the program only notices that a key is waiting and
  // does not take it out.
  EXPECT_EQ(report["keyboard_buffer"], nlohmann::json::array({KeyAWord}));

  const flowtest::IndexedImage first = flowtest::ReadIndexedPng(dir + "/flow16-1.png");
  const flowtest::IndexedImage last = flowtest::ReadIndexedPng(dir + "/flow16-last.png");
  ExpectCellImage(first, "frame 1");
  EXPECT_TRUE(first.pixels == ExpectedFirstFrame())
      << "frame 1 is not 50 warm-up frames and one pass";
  EXPECT_TRUE(last.pixels == first.pixels);
}

// One scripted run: `keys` lists frame:key pairs, and `buffer` is what the keyboard buffer must
// hold at the end, with the scan code in the high byte of a word and the character in the low
// byte.
struct KeyRunCase {
  const char* keys;
  int exit_code;
  int frames;
  std::vector<int> buffer;
};

// Lock keys and Print Screen store nothing, so they do not end the run; Pause holds it until the
// next key press, which is not stored either.
TEST(Flow16Run, OnlyAStoredKeystrokeEndsTheRun) {
  // NumLock decides what Kp7 stores: pressed once it gives 4737h, the character '7', and pressed
  // twice it is off again and gives 4700h, with no character. After Pause at 60, A at 61 only
  // releases the hold, so B at 80 ends the run. With no later key the hold is not released, and
  // that run ends with exit code 3.
  const KeyRunCase cases[] = {
      {"60:NumLock,61:ScrollLock,62:PrintScreen,70:Kp7", 0, 70, {0x4737}},
      {"60:NumLock,61:NumLock,70:Kp7", 0, 70, {0x4700}},
      {"60:Pause,61:A,80:B", 0, 80, {0x3062}},
      {"60:LWin", 0, 60, {0x5B00}},
      {"60:Pause", 3, 60, {}},
  };
  for (const KeyRunCase& c : cases) {
    const std::string dir = flowtest::MakeTempDir();
    const flowtest::RunResult result =
        RunFlow16({{"FLOW_KEYS", c.keys}, {"FLOW_REPORT", dir + "/report.json"}});
    EXPECT_EQ(result.exit_code, c.exit_code) << c.keys << ": " << result.err;
    const nlohmann::json report = flowtest::ReadJson(dir + "/report.json");
    EXPECT_EQ(report["frames"], c.frames) << c.keys;
    EXPECT_EQ(report["keyboard_buffer"], c.buffer) << c.keys;
  }
}

// The fire ramp: h = i div 2, red h, green h - 32, blue h - 48, each kept in 0..63.
TEST(Flow16Run, LoadsTheFirePalette) {
  const std::string dir = flowtest::MakeTempDir();
  const flowtest::RunResult result =
      RunFlow16({{"FLOW_KEYS", "0:A"}, {"FLOW_REPORT", dir + "/report.json"}});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const nlohmann::json palette = flowtest::ReadJson(dir + "/report.json")["palette"];
  ASSERT_EQ(palette.size(), 256u);
  // Two neighbouring entries share one h, which runs from 0 to 127. Entry 128 has h = 64: red
  // stops at 63, green is 64 - 32 = 32 and blue 64 - 48 = 16. The literal checks after the loop
  // repeat this without the formula.
  for (int i = 0; i < 256; ++i) {
    const int h = i / 2;
    const nlohmann::json expected = {std::min(h, 63), std::clamp(h - 32, 0, 63),
                                     std::clamp(h - 48, 0, 63)};
    EXPECT_EQ(palette[i], expected) << "entry " << i;
  }
  EXPECT_EQ(palette[2], nlohmann::json({1, 0, 0}));
  EXPECT_EQ(palette[128], nlohmann::json({63, 32, 16}));
  EXPECT_EQ(palette[255], nlohmann::json({63, 63, 63}));
}

TEST(Flow16Run, EveryCaptureShowsCellsOnEvenRowsOnly) {
  const std::string dir = flowtest::MakeTempDir();
  const std::vector<std::string> frames = {"1", "2", "3", "60", "150", "299", "300", "last"};
  std::string list;
  for (const std::string& frame : frames) {
    list += (list.empty() ? "" : ",") + frame;
  }
  const flowtest::RunResult result = RunFlow16({{"FLOW_KEYS", "300:A"},
                                                {"FLOW_REPORT", dir + "/report.json"},
                                                {"FLOW_CAPTURE", dir},
                                                {"FLOW_CAPTURE_FRAMES", list}});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(flowtest::ReadJson(dir + "/report.json")["frames"], 300);
  for (const std::string& frame : frames) {
    ExpectCellImage(flowtest::ReadIndexedPng(dir + "/flow16-" + frame + ".png"), "frame " + frame);
  }
}

// True when `offset` from the start of the program image at `path` falls in a part of it that
// holds code.
bool InProgramCode(const std::string& path, uint64_t offset) {
  std::ifstream file(path, std::ios::binary);
  Elf64_Ehdr header{};
  file.read(reinterpret_cast<char*>(&header), sizeof header);
  std::vector<Elf64_Phdr> segments(header.e_phnum);
  file.seekg(static_cast<std::streamoff>(header.e_phoff));
  file.read(reinterpret_cast<char*>(segments.data()),
            static_cast<std::streamsize>(segments.size() * sizeof(Elf64_Phdr)));
  // A stream that has failed stays failed, so this one check covers the open and both reads; a
  // missing or short file counts as holding no code.
  if (!file)
    return false;
  std::optional<uint64_t> image_start;
  for (const Elf64_Phdr& segment : segments) {
    if (segment.p_type != PT_LOAD)
      continue;
    // Loadable segments are listed by rising address, so the first one, rounded down to its
    // alignment, is where the image begins: 1040h with alignment 1000h gives 1000h.
    if (!image_start)
      image_start = segment.p_vaddr & ~(segment.p_align - 1);
    const uint64_t address = *image_start + offset;
    if ((segment.p_flags & PF_X) != 0 && address >= segment.p_vaddr &&
        address < segment.p_vaddr + segment.p_memsz)
      return true;
  }
  return false;
}

// All three runs fail at the same allocation call, whichever of the nine blocks it is making.
TEST(Flow16Run, TooLittleMemoryForTheTablesEndsWithRuntimeError203) {
  const std::regex error_line("Runtime error 203 at ([0-9A-F]{4}):([0-9A-F]{4})\\.\r\n");
  std::set<std::string> addresses;
  // 6 x 4592 - 1 = 27551 bytes hold five blocks and 41327 hold eight, so the runs fail on the
  // first, sixth and ninth block. The second 0 repeats the first run, which must tell the same
  // address in a new process.
  for (const int bytes : {0, 6 * BlockBytes - 1, 9 * BlockBytes - 1, 0}) {
    const std::string dir = flowtest::MakeTempDir();
    const flowtest::RunResult result = RunFlow16({{"FLOW_MEMORY", std::to_string(bytes)},
                                                  {"FLOW_KEYS", "0:A"},
                                                  {"FLOW_REPORT", dir + "/report.json"},
                                                  {"FLOW_CAPTURE", dir}});
    EXPECT_EQ(result.exit_code, 203) << bytes << " bytes";
    std::smatch address;
    ASSERT_TRUE(std::regex_match(result.out, address, error_line))
        << bytes << " bytes: " << result.out;
    // The two numbers are the high and low 16 bits of one offset, not a segment to be multiplied
    // by 16: 0001:2340 means 12340h.
    const uint64_t offset =
        std::stoul(address[1], nullptr, 16) << 16 | std::stoul(address[2], nullptr, 16);
    EXPECT_TRUE(InProgramCode(FLOW16_PATH, offset)) << address[0];
    addresses.insert(address[0]);
    const nlohmann::json report = flowtest::ReadJson(dir + "/report.json");
    EXPECT_EQ(report["video_mode"], GraphicsMode13h) << bytes << " bytes";
    EXPECT_EQ(report["frames"], 0) << bytes << " bytes";
    // The text mode never came, so there is no `last` capture.
    EXPECT_FALSE(std::filesystem::exists(dir + "/flow16-last.png")) << bytes << " bytes";
  }
  EXPECT_EQ(addresses.size(), 1u);
}

// 9 x 4592 = 41328 bytes is the exact limit: one byte less ends with error 203 in the test above.
TEST(Flow16Run, NineBlocksAreAllTheMemoryItNeeds) {
  const flowtest::RunResult result =
      RunFlow16({{"FLOW_MEMORY", std::to_string(9 * BlockBytes)}, {"FLOW_KEYS", "0:A"}});
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out, "");
}

// A fault that builds up over the passes (the sparks against the flickers, the bias switch, the
// fixed point of the sparks' paths) changes one of these.
TEST(Flow16Run, LaterFramesAreTheOnesCheckedOnce) {
  // In golden/, checked once by eye and against a replay of its steps.
  const char* const frames[] = {"2", "100", "1000"};
  const std::string dir = flowtest::MakeTempDir();
  const flowtest::RunResult result = RunFlow16(
      {{"FLOW_KEYS", "1000:A"}, {"FLOW_CAPTURE", dir}, {"FLOW_CAPTURE_FRAMES", "2,100,1000"}});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  for (const char* frame : frames) {
    const std::string name = std::string("flow16-") + frame + ".png";
    EXPECT_TRUE(
        flowtest::MatchesGoldenFrame(dir + "/" + name, std::string(GOLDEN_DIR) + "/" + name));
  }
}

// Its picture never settles, so --loop starts it again at the bound a cycle reaches.
TEST(Flow16Run, LoopStartsAgainWhenACycleReachesItsBound) {
  const std::string dir = flowtest::MakeTempDir();
  const flowtest::RunResult result = RunFlow16({{"FLOW_LOOP", "yes"},
                                                {"FLOW_LOOP_BOUND", "5"},
                                                {"FLOW_KEYS", "1200:A"},
                                                {"FLOW_CAPTURE", dir},
                                                {"FLOW_CAPTURE_FRAMES", "1,351,701"},
                                                {"FLOW_REPORT", dir + "/report.json"}});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const nlohmann::json report = flowtest::ReadJson(dir + "/report.json");
  // A bound of 5 is 350 frames here, and the key at 1200 comes before a fourth restart at 1400.
  EXPECT_EQ(report["restarted_after"], nlohmann::json({350, 700, 1050}));
  EXPECT_EQ(report["restarted_by"], nlohmann::json({"bound", "bound", "bound"}));
  const auto pixels = [&](const char* frame) {
    return flowtest::ReadIndexedPng(dir + "/flow16-" + frame + ".png").pixels;
  };
  // Frames 351 and 701 are the first of their cycles. They match frame 1 only if a restart puts
  // back all the state behind the picture, the random sequence included.
  EXPECT_EQ(pixels("351"), pixels("1"));
  EXPECT_EQ(pixels("701"), pixels("1"));
}

TEST(Flow16Run, TenThousandPassesFinish) {
  const std::string dir = flowtest::MakeTempDir();
  const flowtest::RunResult result =
      RunFlow16({{"FLOW_KEYS", "10000:A"}, {"FLOW_REPORT", dir + "/report.json"}});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(flowtest::ReadJson(dir + "/report.json")["frames"], 10000);
}

}  // namespace
