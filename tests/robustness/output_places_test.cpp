// Outputs aimed at what they must never replace: device nodes, other users' links in a shared
// folder, files that turn into something else during the run. Each case runs in a private mount
// namespace with a tmpfs of its own, where the test makes the device nodes it needs, so that no
// device of the machine is ever handed to a program; it is skipped where that cannot be made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "run_program.h"

namespace {

bool CanMakePrivateDevices() {
  return geteuid() == 0 && std::system(
                               "unshare -m sh -c 'mount -t tmpfs tmpfs /mnt && mknod /mnt/n c 1 3' "
                               ">/dev/null 2>&1") == 0;
}

struct PlaceCase {
  const char* what;
  // Shell commands run in the tmpfs before the program starts.
  std::string prepare;
  flowtest::SettingList settings;
  // Shell commands run beside the program while it runs, or nothing.
  std::string meanwhile;
  int exit_code;
  std::string says;
  // A shell condition on the tmpfs after the run.
  std::string holds;
};

// The wait for the program to have shown its first frames, until they write this capture.
constexpr char AfterFirstCapture[] = "until [ -e flow32-1.png ]; do sleep 0.01; done; ";

TEST(OutputPlaces, NothingButARegularFileOrNothingIsEverReplaced) {
  if (!CanMakePrivateDevices())
    GTEST_SKIP() << "needs root and a private mount namespace to make device nodes";
  const std::string Full = "mknod full c 1 7; ";
  const std::string IsFull = "[ -c full ] && [ \"$(stat -c %t,%T full)\" = 1,7 ]";
  // A run long enough for something to happen beside it, which captures its first frame.
  const flowtest::SettingList slow = {{"FLOW_SPEED", "50"},
                                      {"FLOW_KEYS", "100:Esc"},
                                      {"FLOW_CAPTURE", "."},
                                      {"FLOW_CAPTURE_FRAMES", "1"}};
  const auto with = [](flowtest::SettingList settings, const flowtest::SettingList& more) {
    settings.insert(settings.end(), more.begin(), more.end());
    return settings;
  };
  const PlaceCase cases[] = {
      {"a device node as the report",
       Full,
       {{"FLOW_REPORT", "full"}},
       "",
       2,
       "FLOW_REPORT must be a regular file that can be created or replaced, not \"full\" (a "
       "device)",
       IsFull},
      {"a link to a device node as the recording",
       Full + "ln -s full r.gif",
       {{"FLOW_RECORD", "r.gif"}},
       "",
       2,
       "not \"r.gif\" (a device)",
       IsFull},
      {"a device node at a capture's name",
       "mknod flow32-2.png c 1 7",
       {{"FLOW_CAPTURE", "."}, {"FLOW_CAPTURE_FRAMES", "2"}},
       "",
       2,
       "FLOW_CAPTURE must be a regular file that can be created or replaced, not "
       "\"./flow32-2.png\" (a device)",
       "[ -c flow32-2.png ]"},
      {"the report's file replaced by a device node during the run", "echo old >r.json",
       with(slow, {{"FLOW_REPORT", "r.json"}}),
       std::string(AfterFirstCapture) + "rm r.json; mknod r.json c 1 7", 4,
       "cannot write \"r.json\": what its name holds is no longer a regular file, and is left as "
       "it "
       "is",
       "[ -c r.json ]"},
      {"the report's link aimed at a device node during the run", Full + "ln -s gone.json r.json",
       with(slow, {{"FLOW_REPORT", "r.json"}}),
       std::string(AfterFirstCapture) + "ln -s full gone.json", 4,
       "cannot write \"r.json\": what its name holds is no longer a regular file", IsFull},
      {"a capture's name made a link to a device node during the run", Full,
       with(slow, {{"FLOW_CAPTURE_FRAMES", "1,80"}}),
       std::string(AfterFirstCapture) + "ln -s full flow32-80.png", 4,
       "cannot write \"./flow32-80.png\": a device", IsFull},
      {"another user's link in a shared folder",
       "mkdir -m 1777 shared; echo kept >secret.json; ln -s ../secret.json shared/r.json; "
       "chown -h 1234 shared/r.json",
       {{"FLOW_REPORT", "shared/r.json"}},
       "",
       2,
       "not \"shared/r.json\" (a link in a shared folder that another user owns)",
       "[ \"$(cat secret.json)\" = kept ]"},
      {"another user's link planted in a shared folder during the run",
       "mkdir -m 1777 shared; echo kept >secret.json",
       with(slow, {{"FLOW_REPORT", "shared/r.json"}}),
       std::string(AfterFirstCapture) +
           "ln -s ../secret.json shared/r.json; chown -h 1234 shared/r.json",
       4, "cannot write \"shared/r.json\": what its name holds is no longer a regular file",
       "[ \"$(cat secret.json)\" = kept ] && [ -L shared/r.json ]"},
      {"another user's link to a folder, on the way to a capture",
       "mkdir -m 1777 shared; mkdir mine; ln -s ../mine shared/captures; "
       "chown -h 1234 shared/captures",
       {{"FLOW_CAPTURE", "shared/captures"}, {"FLOW_CAPTURE_FRAMES", "1"}},
       "",
       4,
       "cannot write captures into \"shared/captures\": a link in a shared folder that another "
       "user owns",
       "[ -z \"$(ls mine)\" ]"},
      {"another user's link to a folder, on the way to the report",
       "mkdir -m 1777 shared; mkdir mine; ln -s ../mine shared/out; chown -h 1234 shared/out",
       {{"FLOW_REPORT", "shared/out/r.json"}},
       "",
       2,
       "not \"shared/out/r.json\" (a link in a shared folder that another user owns)",
       "[ -z \"$(ls mine)\" ]"},
      {"this user's own link in a shared folder",
       "mkdir -m 1777 shared; ln -s ../mine.json shared/r.json",
       {{"FLOW_KEYS", "3:Esc"}, {"FLOW_REPORT", "shared/r.json"}},
       "",
       0,
       "",
       "[ -L shared/r.json ] && grep -q '\"frames\": 3' mine.json"},
      {"a private report replaced, keeping its mode and owner",
       "echo old >r.json; chmod 600 r.json; chown 1234:1234 r.json",
       {{"FLOW_KEYS", "3:Esc"}, {"FLOW_REPORT", "r.json"}},
       "",
       0,
       "",
       "[ \"$(stat -c %a:%u:%g r.json)\" = 600:1234:1234 ] && grep -q frames r.json"},
      {"a private recording replaced, keeping its mode",
       "echo old >r.gif; chmod 640 r.gif",
       {{"FLOW_KEYS", "3:Esc"}, {"FLOW_RECORD", "r.gif"}},
       "",
       0,
       "",
       "[ \"$(stat -c %a r.gif)\" = 640 ] && [ \"$(head -c 3 r.gif)\" = GIF ]"},
      {"a key script file that never ends",
       "mknod zero c 1 5",
       {{"FLOW_KEYS", "@zero"}},
       "",
       2,
       "FLOW_KEYS=@PATH must name a file that can be read, not \"zero\" (longer than 16 MiB)",
       "[ -c zero ]"},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = flowtest::MakeTempDir();
    // The program's exit code is the script's; a condition that fails after it says so.
    const std::string script =
        "mount -t tmpfs tmpfs \"$0\" && cd \"$0\" && { " + c.prepare + "\n} || exit 90\n" +
        (c.meanwhile.empty() ? "" : "{ " + c.meanwhile + "\n} &\n") + "\"$1\"; code=$?\nwait\n{ " +
        c.holds + "\n} || echo 'does not hold: " + c.holds +
        "'\nls -la | grep -q '\\.flow-' && echo 'a temporary was left'\nexit $code";
    flowtest::SettingList settings = {{"FLOW_KEYS", "3:Esc"}};  // an ending, unless given
    settings.insert(settings.end(), c.settings.begin(), c.settings.end());
    const flowtest::RunResult result =
        flowtest::RunProgram("/usr/bin/unshare", settings, std::chrono::seconds(60), {},
                             {"-m", "/bin/sh", "-c", script, dir, FLOW32_PATH});
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    EXPECT_EQ(result.out, "");
    if (c.says.empty()) {
      EXPECT_EQ(result.err, "");
    } else {
      EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
      EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "not one line: " << result.err;
    }
  }
}

}  // namespace
