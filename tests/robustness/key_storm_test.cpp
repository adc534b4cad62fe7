// A hundred keys in one frame fill the BIOS buffer to 15 and the rest are dropped.
#include <gtest/gtest.h>

#include <string>

#include "images.h"
#include "programs.h"
#include "run_program.h"

namespace {

std::string HundredKeys() {
  std::string keys;
  for (int i = 0; i < 100; ++i) {
    keys += (keys.empty() ? "" : " ") + std::string(1, static_cast<char>('A' + i % 26));
  }
  return keys;
}

TEST(KeyStorm, Flow32StillEndsOnEscReleaseAndItsExitTakesTheOldest) {
  const std::string dir = flowtest::MakeTempDir();
  const auto result = flowtest::RunProgram(
      FLOW32_PATH,
      {{"FLOW_KEYS", "3:" + HundredKeys() + ",6:Esc"}, {"FLOW_REPORT", dir + "/report.json"}});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const nlohmann::json report = flowtest::ReadJson(dir + "/report.json");
  EXPECT_EQ(report["frames"], 6);
  // Fifteen went in (A..O), the Esc found the buffer full, the exit took the A.
  ASSERT_EQ(report["keyboard_buffer"].size(), 14u);
  EXPECT_EQ(report["keyboard_buffer"].front(), 0x3062);  // B
  EXPECT_EQ(report["keyboard_buffer"].back(), 0x186F);   // O
}

}  // namespace

namespace {

TEST(KeyStorm, Flow16LeavesExactlyTheFifteenBufferedKeys) {
  const std::string dir = flowtest::MakeTempDir();
  const auto result = flowtest::RunProgram(
      FLOW16_PATH, {{"FLOW_KEYS", "2:" + HundredKeys()}, {"FLOW_REPORT", dir + "/report.json"}});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const nlohmann::json report = flowtest::ReadJson(dir + "/report.json");
  EXPECT_EQ(report["frames"], 2);
  ASSERT_EQ(report["keyboard_buffer"].size(), 15u);
  EXPECT_EQ(report["keyboard_buffer"].front(), 0x1E61);  // A
  EXPECT_EQ(report["keyboard_buffer"].back(), 0x186F);   // O
}

}  // namespace
