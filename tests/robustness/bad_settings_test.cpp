// Every bad setting ends the run before anything runs: one line, exit code 2, nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "programs.h"
#include "run_program.h"

namespace {

// Starts each program once per row of a table of wrong settings and checks that it refuses to run.
// The test is instantiated for every path that Programs() returns, and each row gets valid capture
// and report settings in a scratch folder, followed by the wrong one. Those valid outputs give the
// check for an empty folder its meaning: a run that did start would have somewhere to write.
struct BadSetting {
  const char* name;
  std::string value;  // "@" stands for the test's scratch folder
  const char* says;
};

class BadSettingTest : public ::testing::TestWithParam<std::string> {};

TEST_P(BadSettingTest, EndsBeforeAnythingRunsWithOneLineAndCode2) {
  const std::string program = GetParam();
  // Some rows sit at limits: 1e999 is beyond a double, and 9223372036854775808 is one more than
  // the largest signed 64-bit number.
  const BadSetting cases[] = {
      {"FLOW_SPEED", "0", "FLOW_SPEED must be"},
      {"FLOW_SPEED", "-5", "FLOW_SPEED must be"},
      {"FLOW_SPEED", "abc", "FLOW_SPEED must be"},
      {"FLOW_SPEED", "1e999", "FLOW_SPEED must be"},
      {"FLOW_SPEDE", "70", "FLOW_SPEDE is not a setting"},
      {"FLOW_CAPTURE", "@/missing", "FLOW_CAPTURE must be an existing folder"},
      {"FLOW_CAPTURE", "/proc/self", "FLOW_CAPTURE must be an existing folder that can be written"},
      {"FLOW_REPORT", "@/missing/report.json", "FLOW_REPORT must be a file path"},
      {"FLOW_RECORD", "@/missing/run.gif", "FLOW_RECORD must be a file path"},
      {"FLOW_CAPTURE_FRAMES", "0", "FLOW_CAPTURE_FRAMES must be"},
      {"FLOW_CAPTURE_FRAMES", "-1", "FLOW_CAPTURE_FRAMES must be"},
      {"FLOW_CAPTURE_FRAMES", "9223372036854775808", "FLOW_CAPTURE_FRAMES must be"},
      {"FLOW_KEYS", "5:Esc,6:Escape", "unknown key \"Escape\""},
      {"FLOW_KEYS", "5 Esc", "has no colon"},
      {"FLOW_KEYS", "9:Esc,5:A", "is not after the frame"},
      {"FLOW_MEMORY", "1MB", "FLOW_MEMORY must be"},
  };
  for (const BadSetting& c : cases) {
    const std::string dir = flowtest::MakeTempDir();
    std::string value = c.value;
    if (value.starts_with("@"))
      value = dir + value.substr(1);
    // The wrong setting goes last because a row may name FLOW_CAPTURE or FLOW_REPORT again, and
    // then the later entry has to win.
    const flowtest::RunResult result = flowtest::RunProgram(
        program, {{"FLOW_CAPTURE", dir}, {"FLOW_REPORT", dir + "/report.json"}, {c.name, value}});
    SCOPED_TRACE(std::string(c.name) + "=" + value);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    // The first newline has to be the last byte. Empty text would pass here, since npos equals 0 -
    // 1 in size_t, but the search above already fails on it.
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "not one line: " << result.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir)) << "something was written";
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, BadSettingTest, ::testing::ValuesIn(flowtest::Programs()),
                         flowtest::ProgramName);

}  // namespace
