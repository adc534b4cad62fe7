// What a run's outputs do when their surroundings change or give out: a capture folder replaced
// during the run, a disk that fills up, no file descriptor left, memory that runs out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "run_program.h"

namespace {

std::string FrameList(int first, int last) {
  std::string list;
  for (int frame = first; frame <= last; ++frame)
    list += (list.empty() ? "" : ",") + std::to_string(frame);
  return list;
}

TEST(OutputFailures, CapturesGoToTheFolderOpenedAtTheStartWhateverTakesItsName) {
  const std::string dir = flowtest::MakeTempDir();
  std::filesystem::create_directory(dir + "/captures");
  std::filesystem::create_directory(dir + "/elsewhere");
  // Once the first capture is written, the folder is renamed away and a link takes its name.
  const std::string script =
      "cd \"$0\" && \"$1\" & until [ -e \"$0/captures/flow32-1.png\" ]; do sleep 0.01; done; "
      "cd \"$0\" && mv captures kept && ln -s elsewhere captures; wait $!";
  const flowtest::RunResult result =
      flowtest::RunProgram("/bin/sh",
                           {{"FLOW_SPEED", "50"},
                            {"FLOW_KEYS", "100:Esc"},
                            {"FLOW_CAPTURE", "captures"},
                            {"FLOW_CAPTURE_FRAMES", "1,90,last"}},
                           std::chrono::seconds(60), {}, {"-c", script, dir, FLOW32_PATH});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_TRUE(std::filesystem::is_empty(dir + "/elsewhere"));
  EXPECT_TRUE(std::filesystem::exists(dir + "/kept/flow32-90.png"));
  EXPECT_TRUE(std::filesystem::exists(dir + "/kept/flow32-last.png"));
}

bool CanMountPrivately() {
  return geteuid() == 0 &&
         std::system("unshare -m sh -c 'mount -t tmpfs tmpfs /mnt' >/dev/null 2>&1") == 0;
}

TEST(OutputFailures, ADiskThatFillsUpIsSaidAsTheReasonTheRunEnded) {
  if (!CanMountPrivately())
    GTEST_SKIP() << "needs root and a private mount namespace for a small disk of its own";
  const std::string dir = flowtest::MakeTempDir();
  // Room for a few captures of flow16 only.
  const std::string script =
      "mount -t tmpfs -o size=256k tmpfs \"$0\" && cd \"$0\" && \"$1\"; code=$?; "
      "ls -a | grep -q '^\\.flow-' && echo 'a temporary was left'; exit $code";
  const flowtest::RunResult result = flowtest::RunProgram(
      "/usr/bin/unshare",
      {{"FLOW_KEYS", "200:Esc"},
       {"FLOW_CAPTURE", "."},
       {"FLOW_CAPTURE_FRAMES", FrameList(1, 200) + ",last"}},
      std::chrono::seconds(60), {}, {"-m", "/bin/sh", "-c", script, dir, FLOW16_PATH});
  EXPECT_EQ(result.exit_code, 4) << result.err;
  EXPECT_EQ(result.out, "");
  // The frames after the one whose capture failed are missed, `last` too, and the run ended there.
  const std::size_t failed = result.err.find("flow16: cannot write \"./flow16-");
  ASSERT_EQ(failed, 0u) << result.err;
  const std::string frame = result.err.substr(31, result.err.find('.', 31) - 31);
  EXPECT_NE(result.err.find(".png\": No space left on device\nflow16: warning: "),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find(" (" + std::to_string(std::stoi(frame) + 1) + ", "), std::string::npos)
      << result.err;
  EXPECT_TRUE(result.err.ends_with(", last) were not captured: the run ended at frame " + frame +
                                   ", when the disk was full\n"))
      << result.err;
}

TEST(OutputFailures, RunningOutOfFileDescriptorsIsSaidAsSuch) {
#ifdef FLOW_SANITIZED
  GTEST_SKIP() << "a sanitizer tells valid memory by a pipe, which needs file descriptors";
#endif
  const std::string dir = flowtest::MakeTempDir();
  // Standard input, output and error, and one more: not enough to look at both outputs.
  const flowtest::RunResult result = flowtest::RunProgram(
      "/bin/sh", {{"FLOW_KEYS", "3:Esc"}, {"FLOW_RECORD", "r.gif"}, {"FLOW_REPORT", "r.json"}},
      std::chrono::seconds(60), {},
      {"-c", "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; cd \"$0\" && ulimit -n 4 && exec \"$1\"",
       dir, FLOW32_PATH});
  EXPECT_EQ(result.exit_code, 4) << result.err;
  EXPECT_EQ(result.err,
            "flow32: FLOW_REPORT \"r.json\" cannot be looked at: too many open files (the limit, "
            "ulimit -n, is 4)\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

// A recording that cannot have the memory it needs says so, and what it holds, whenever that is:
// opening the encoder, adding a frame or assembling the file. The memory a run may map is raised
// in steps from too little to load the program and the format's module to enough to record.
TEST(OutputFailures, ARecordingThatRunsOutOfMemoryIsSaidAsSuchEndsWithCode4AndLeavesNoFile) {
#ifdef FLOW_SANITIZED
  GTEST_SKIP() << "a sanitizer's build cannot run in a limited address space";
#endif
  struct Case {
    const char* ending;
    const char* size;
    const char* holds;
  };
  const Case cases[] = {
      {".webp", "1600x1200", "a WebP recording holds all its 1600x1200 frames until it ends: "},
      {".mp4", "native", "a video encoder holds several 640x400 frames at a time"},
      {".webm", "native", "a video encoder holds several 320x200 frames at a time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ending) + " at " + c.size);
    const std::string dir = flowtest::MakeTempDir();
    const std::string path = dir + "/run" + c.ending;
    int ran_out = 0;
    bool recorded = false;
    for (int megabytes = 16; megabytes <= 1024 && !recorded; megabytes += 8) {
      const flowtest::RunResult result = flowtest::RunProgram(
          "/usr/bin/prlimit",
          {{"FLOW_KEYS", "30:Esc"}, {"FLOW_RECORD", path}, {"FLOW_RECORD_SIZE", c.size}},
          std::chrono::seconds(60), {}, {"--as=" + std::to_string(megabytes << 20), PC_DEMO_PATH});
      if (result.exit_code == 127 || result.err.find("cannot load the ") != std::string::npos)
        continue;  // too little to load the libraries at all
      recorded = result.exit_code == 0;
      if (recorded)
        break;
      ++ran_out;
      EXPECT_EQ(result.exit_code, 4) << megabytes << " MB: " << result.err;
      // The last line; x264 says of its own failed allocation on a line before it.
      const std::size_t line = result.err.rfind('\n', result.err.size() - 2) + 1;
      const std::string last = result.err.substr(line);
      EXPECT_TRUE(last.starts_with("pc_demo: cannot write \"" + path + "\": memory ran out with "))
          << megabytes << " MB: " << result.err;
      EXPECT_NE(last.find(" MB in use; " + std::string(c.holds)), std::string::npos) << last;
      EXPECT_TRUE(std::filesystem::is_empty(dir)) << megabytes << " MB";
      std::printf("%d MB: %s", megabytes, last.c_str());
    }
    EXPECT_GT(ran_out, 0) << "no limit both loaded the program and left the recording short";
    EXPECT_TRUE(recorded) << "nothing recorded within 1024 MB";
  }
}

}  // namespace
