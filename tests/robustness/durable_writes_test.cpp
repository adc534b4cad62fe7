// Each output reaches the disk before its name does: the file's data synced, then the rename,
// then the folder's entries synced, so that a power cut at any moment leaves under the name the
// old file or the whole new one, never an empty one. The order is read from the system calls the
// run makes, as strace sees them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

struct Call {
  std::string name;      // fsync, renameat or renameat2
  std::string fd_path;   // what the first argument's descriptor names
  std::string from, to;  // a rename's names
};

std::vector<Call> Calls(const std::string& trace) {
  std::ifstream file(trace);
  const std::regex fsync(R"re(fsync\(\d+<([^>]*)>\)\s+= 0)re");
  const std::regex rename(
      R"re((renameat2?)\(\d+<([^>]*)>, "([^"]*)", \d+<[^>]*>, "([^"]*)".*\)\s+= 0)re");
  std::vector<Call> calls;
  for (std::string line; std::getline(file, line);) {
    std::smatch match;
    if (std::regex_search(line, match, fsync))
      calls.push_back({"fsync", match[1], "", ""});
    else if (std::regex_search(line, match, rename))
      calls.push_back({match[1], match[2], match[3], match[4]});
  }
  return calls;
}

// The sanitizers' options with their leak check off, which cannot work in a traced process.
std::string LeakCheckOff() {
  const char* options = std::getenv("ASAN_OPTIONS");
  return "ASAN_OPTIONS=" + std::string(options != nullptr ? std::string(options) + ":" : "") +
         "detect_leaks=0";
}

TEST(DurableWrites, EachOutputIsSyncedBeforeItsRenameAndItsFolderAfter) {
  ASSERT_FALSE(std::string(STRACE_PATH).empty())
      << "strace is not installed; scripts/install-deps.sh test installs it";
  const std::string dir = flowtest::MakeTempDir();
  const std::string trace = flowtest::MakeTempDir() + "/trace";
  std::ofstream(dir + "/report.json") << "the old report";  // replaced, as a swap
  const flowtest::RunResult result =
      flowtest::RunProgram(STRACE_PATH,
                           {{"FLOW_KEYS", "3:Esc"},
                            {"FLOW_REPORT", dir + "/report.json"},
                            {"FLOW_RECORD", dir + "/run.gif"},
                            {"FLOW_CAPTURE", dir},
                            {"FLOW_CAPTURE_FRAMES", "2"}},
                           std::chrono::seconds(60), {},
                           {"-f", "-qq", "-y", "-e", "trace=fsync,renameat,renameat2", "-o", trace,
                            "-E", LeakCheckOff(), FLOW32_PATH});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::vector<Call> calls = Calls(trace);
  for (const char* name : {"report.json", "run.gif", "flow32-2.png"}) {
    SCOPED_TRACE(name);
    const auto renamed = std::find_if(calls.begin(), calls.end(), [&](const Call& call) {
      return call.name != "fsync" && call.to == name && call.fd_path == dir;
    });
    ASSERT_NE(renamed, calls.end()) << "no rename into place";
    EXPECT_TRUE(std::any_of(calls.begin(), renamed, [&](const Call& call) {
      return call.name == "fsync" && call.fd_path == dir + "/" + renamed->from;
    })) << "the file's data was not synced before its rename";
    EXPECT_TRUE(std::any_of(std::next(renamed), calls.end(), [&](const Call& call) {
      return call.name == "fsync" && call.fd_path == dir;
    })) << "the folder was not synced after the rename";
  }
  std::ifstream report(dir + "/report.json");
  const std::string text(std::istreambuf_iterator<char>(report), {});
  EXPECT_NE(text.find("\"frames\": 3"), std::string::npos) << text;
}

}  // namespace
