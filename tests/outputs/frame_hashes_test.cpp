// FLOW_HASHES: a line for each frame counted, the SHA-256 of the Screen at its poll, numbered on
// across a start again, equal to the SHA-256 of the golden frames' pixels.
#include <gtest/gtest.h>
#include <nettle/base16.h>
#include <nettle/sha2.h>
#include <signal.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "images.h"
#include "run_program.h"

namespace {

// SHA256_DIGEST_SIZE is 32 bytes and base16 takes two characters for each, so the string is made
// 64 characters long before nettle writes into it. The encoder adds no terminating null, and the
// string needs none. The digits come out in lower case, the form ReadHashes insists on.
std::string Sha256Hex(const std::vector<uint8_t>& bytes) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, bytes.size(), bytes.data());
  std::array<uint8_t, SHA256_DIGEST_SIZE> digest{};
  sha256_digest(&context, digest.size(), digest.data());
  std::string hex(BASE16_ENCODE_LENGTH(digest.size()), ' ');
  base16_encode_update(hex.data(), digest.size(), digest.data());
  return hex;
}

// The hex digest of each line, checking that line N is "frame N sha256 HEX".
std::vector<std::string> ReadHashes(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> digests;
  std::string line;
  while (std::getline(file, line)) {
    // The number expected comes from how many lines were read before: with none read, the line
    // must start "frame 1 sha256 ". A gap, a repeat or a numbering begun afresh therefore fails
    // here.
    const std::string start = "frame " + std::to_string(digests.size() + 1) + " sha256 ";
    EXPECT_TRUE(line.starts_with(start)) << line;
    // substr throws when its start lies past the end, so a line cut short is clamped to an empty
    // digest and fails the length check below instead.
    const std::string hex = line.substr(std::min(start.size(), line.size()));
    EXPECT_EQ(hex.size(), 64u) << line;
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos) << line;
    // Kept even when malformed, so that the count stays in step and one bad line does not fail the
    // number of each line after it.
    digests.push_back(hex);
  }
  return digests;
}

struct ProgramCase {
  const char* program;
  const char* path;
  std::size_t frames;
};

TEST(FrameHashes, OneLineAFrameEqualToTheGoldenFrames) {
  const ProgramCase cases[] = {{"flow32", FLOW32_PATH, 700}, {"flow16", FLOW16_PATH, 3000}};
  for (const ProgramCase& c : cases) {
    SCOPED_TRACE(c.program);
    const std::string dir = flowtest::MakeTempDir();
    const flowtest::RunResult result =
        flowtest::RunProgram(c.path, {{"FLOW_KEYS", std::to_string(c.frames) + ":Esc"},
                                      {"FLOW_HASHES", dir + "/hashes.txt"},
                                      {"FLOW_REPORT", dir + "/report.json"}});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(flowtest::ReadJson(dir + "/report.json")["frames"], c.frames);
    const std::vector<std::string> digests = ReadHashes(dir + "/hashes.txt");
    ASSERT_EQ(digests.size(), c.frames);
    int golden_frames = 0;
    const std::string golden = std::string(GOLDEN_ROOT) + "/" + c.program + "/golden";
    for (const auto& entry : std::filesystem::directory_iterator(golden)) {
      const std::string name = entry.path().stem().string();  // flow32-64
      // The stem "flow32-64" gives 64, which is checked against digests[63]: frames are numbered
      // from 1, the vector from 0.
      const std::size_t frame = std::stoul(name.substr(name.find('-') + 1));
      ASSERT_LE(frame, c.frames) << name;
      EXPECT_EQ(digests[frame - 1],
                Sha256Hex(flowtest::ReadIndexedPng(entry.path().string()).pixels))
          << name;
      ++golden_frames;
    }
    // Without this an empty golden folder would pass with nothing compared.
    EXPECT_GE(golden_frames, 3);
  }
}

TEST(FrameHashes, AStartAgainNumbersOnFromTheFramesBefore) {
  const std::string dir = flowtest::MakeTempDir();
  const flowtest::RunResult result =
      flowtest::RunProgram(FLOW32_PATH, {{"FLOW_KEYS", "200:Esc"},
                                         {"FLOW_LOOP", "yes"},
                                         {"FLOW_LOOP_BOUND", "1"},
                                         {"FLOW_HASHES", dir + "/hashes.txt"},
                                         {"FLOW_REPORT", dir + "/report.json"}});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const nlohmann::json report = flowtest::ReadJson(dir + "/report.json");
  // 200 frames with starts again after 70 and 140 make cycles of 70, 70 and 60. That is why the
  // loop below stops at 60: frame 60 of the third cycle is digests[199], the last.
  ASSERT_EQ(report["restarted_after"], nlohmann::json::array({70, 140}));
  const std::vector<std::string> digests = ReadHashes(dir + "/hashes.txt");
  ASSERT_EQ(digests.size(), 200u);
  // Each cycle shows the first one's frames again, under the run's own numbers.
  for (std::size_t frame = 1; frame <= 60; ++frame) {
    EXPECT_EQ(digests[70 + frame - 1], digests[frame - 1]) << frame;
    EXPECT_EQ(digests[140 + frame - 1], digests[frame - 1]) << frame;
  }
  // Guards the comparisons above: a picture that never changed would satisfy them too.
  EXPECT_NE(digests[1], digests[0]);
}

TEST(FrameHashes, ASecondStopSignalLeavesTheWholeLinesWrittenSoFar) {
  const std::string dir = flowtest::MakeTempDir();
  // Captures go to a folder of their own, so that the count of files in dir at the end sees only
  // what writing the hashes left there.
  const std::string captures = flowtest::MakeTempDir();
  const flowtest::RunResult result = flowtest::RunProgram(
      FLOW32_PATH,
      {{"FLOW_KEYS", "100000:Esc"},
       {"FLOW_HASHES", dir + "/hashes.txt"},
       {"FLOW_CAPTURE", captures},
       {"FLOW_CAPTURE_FRAMES", "2000"}},
      std::chrono::seconds(60), flowtest::TwoStopSignalsAtOnce(captures + "/flow32-2000.png"));
  // An end by signal n is conventionally reported as 128 + n, here 130 or 143; with both sent at
  // once, either is accepted.
  EXPECT_TRUE(result.exit_code == 128 + SIGINT || result.exit_code == 128 + SIGTERM)
      << result.exit_code << result.err;
  // Written in pieces of whole lines as the run went: those before the signal are kept.
  const std::vector<std::string> digests = ReadHashes(dir + "/hashes.txt");
  EXPECT_GE(digests.size(), 1000u);
  EXPECT_LE(digests.size(), 2000u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "a temporary left";
}

}  // namespace
