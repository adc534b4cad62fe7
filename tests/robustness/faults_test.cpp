// Outputs that cannot be written and values that would break the one line: each ends with its
// exit code, one line that says what is wrong, and no file left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "file_size_limit.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;

// A sorted set, so two listings of one folder compare equal whatever order the iterator gives. It
// holds the folder's own entries by name, including pipes and dangling links, and does not go into
// subfolders.
std::set<std::string> FilesIn(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.insert(entry.path().filename().string());
  return names;
}

// One row of the table below: what is put in the folder, what the program is told, and how it has
// to end.
struct Fault {
  const char* what;
  // Called before the folder is listed, so what it makes counts as having been there. A row that
  // needs nothing passes nullptr, which leaves the function empty, and the loop tests for that.
  std::function<void(const std::string& dir)> prepare;
  // "{dir}" in a value stands for the test's scratch folder.
  flowtest::SettingList settings;
  // The full-disk rows set it, so that a write fails in the middle of a run whose settings were
  // all accepted. The others pass nullopt and run without a limit.
  std::optional<rlim_t> file_size_limit;
  int exit_code;
  std::string says;  // where "{dir}" also stands for the folder
};

// Puts the folder in for every placeholder, in the settings and in the expected message alike:
// with the folder /tmp/a, "{dir}/x.gif" becomes "/tmp/a/x.gif". The text comes by value because it
// is changed in place.
std::string InDir(std::string text, const std::string& dir) {
  constexpr std::string_view Placeholder = "{dir}";
  // The search goes on behind the folder just put in, so inserted text is not searched again and
  // the loop ends whatever the folder is called.
  for (auto at = text.find(Placeholder); at != std::string::npos;
       at = text.find(Placeholder, at + dir.size())) {
    text.replace(at, Placeholder.size(), dir);
  }
  return text;
}

// Returns void because a fatal assertion of googletest can only stand in such a function. A
// failure leaves this helper alone; the test that called it runs on, with the failure recorded.
void MakeFifo(const std::string& path) {
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
}

// Each row gets a fresh folder, is prepared, listed, run and listed again. The exit codes fall
// into two groups: 2 where a setting is refused, 4 where an accepted output fails while it is
// written.
TEST(Faults, EachEndsWithItsCodeOneLineAndNoFileLeft) {
  // Longer than the 255 bytes that the usual Linux file systems allow for one name, so the system
  // itself refuses it with the error text the row expects.
  const std::string long_name(300, 'n');
  const Fault faults[] = {
      {"a named pipe to record into",
       [](auto& d) { MakeFifo(d + "/run.gif"); },
       {{"FLOW_RECORD", "{dir}/run.gif"}},
       std::nullopt,
       2,
       "FLOW_RECORD must be a regular file that can be created or replaced, not \"{dir}/run.gif\" "
       "(a "
       "named pipe)"},
      {"a named pipe to report into",
       [](auto& d) { MakeFifo(d + "/report.json"); },
       {{"FLOW_REPORT", "{dir}/report.json"}},
       std::nullopt,
       2,
       "FLOW_REPORT must be a regular file that can be created or replaced, not "
       "\"{dir}/report.json\" (a named pipe)"},
      {"a folder",
       nullptr,
       {{"FLOW_REPORT", "{dir}"}},
       std::nullopt,
       2,
       "FLOW_REPORT must be a file path in an existing folder that can be written, not \"{dir}\""},
      {"a read-only report",
       [](auto& d) {
         std::ofstream(d + "/report.json") << "kept";
         // Replaces the whole mode and leaves only the owner's read bit, 0400, so the file is
         // there and can be read but not written.
         fs::permissions(d + "/report.json", fs::perms::owner_read);
       },
       {{"FLOW_REPORT", "{dir}/report.json"}},
       std::nullopt,
       2,
       "(it is read-only)"},
      {"a link loop",
       [](auto& d) {
         // The first argument is what the link points to, the second the link. It need not exist
         // yet, so the two links can be made one after the other: a.json leads to b.json, which
         // leads back to a.json.
         fs::create_symlink(d + "/b.json", d + "/a.json");
         fs::create_symlink(d + "/a.json", d + "/b.json");
       },
       {{"FLOW_REPORT", "{dir}/a.json"}},
       std::nullopt,
       2,
       "(Too many levels of symbolic links)"},
      {"a name too long",
       nullptr,
       {{"FLOW_REPORT", "{dir}/" + long_name}},
       std::nullopt,
       2,
       "(File name too long)"},
      {"a report that is the recording",
       nullptr,
       {{"FLOW_RECORD", "{dir}/x.gif"}, {"FLOW_REPORT", "{dir}/x.gif"}},
       std::nullopt,
       2,
       "FLOW_REPORT must name a file of its own, not \"{dir}/x.gif\", which FLOW_RECORD writes"},
      {"a report that is a hard link to the recording",
       [](auto& d) {
         std::ofstream(d + "/run.gif") << "kept";
         // Both names now stand for one inode, with no link to follow, so comparing paths, even
         // resolved ones, would not show that they are the same file. The file has to exist first,
         // as a hard link needs something to link to.
         fs::create_hard_link(d + "/run.gif", d + "/report.json");
       },
       {{"FLOW_RECORD", "{dir}/run.gif"}, {"FLOW_REPORT", "{dir}/report.json"}},
       std::nullopt,
       2,
       "FLOW_REPORT must name a file of its own, not \"{dir}/report.json\", which FLOW_RECORD "
       "writes"},
      {"a report that is a dangling link to the recording",
       [](auto& d) { fs::create_symlink("x.gif", d + "/r.json"); },
       {{"FLOW_RECORD", "{dir}/x.gif"}, {"FLOW_REPORT", "{dir}/r.json"}},
       std::nullopt,
       2,
       "FLOW_REPORT must name a file of its own, not \"{dir}/r.json\", which FLOW_RECORD writes"},
      {"a report that is a link to the recording",
       [](auto& d) {
         std::ofstream(d + "/x.gif") << "kept";
         // An absolute link to a file that exists, where the row before has a relative link to one
         // that does not. Both have to be recognised as the recording.
         fs::create_symlink(d + "/x.gif", d + "/r.json");
       },
       {{"FLOW_RECORD", "{dir}/x.gif"}, {"FLOW_REPORT", "{dir}/r.json"}},
       std::nullopt,
       2,
       "which FLOW_RECORD writes"},
      {"a report and a recording that meet only through links",
       [](auto& d) {
         // Neither setting names t.gif and no such file exists, so the clash shows only when both
         // links are followed to a target that is still missing. The targets are relative, which
         // means relative to the folder the links lie in.
         fs::create_symlink("t.gif", d + "/a.gif");
         fs::create_symlink("t.gif", d + "/b.json");
       },
       {{"FLOW_RECORD", "{dir}/a.gif"}, {"FLOW_REPORT", "{dir}/b.json"}},
       std::nullopt,
       2,
       "FLOW_REPORT must name a file of its own, not \"{dir}/b.json\", which FLOW_RECORD writes"},
      {"a report that is a dangling link to a capture's name",
       [](auto& d) { fs::create_symlink("flow32-5.png", d + "/r.json"); },
       {{"FLOW_CAPTURE", "{dir}"}, {"FLOW_CAPTURE_FRAMES", "5"}, {"FLOW_REPORT", "{dir}/r.json"}},
       std::nullopt,
       2,
       "FLOW_REPORT must name a file of its own, not \"{dir}/r.json\", which a capture writes"},
      {"a recording that is a dangling link to the last capture",
       [](auto& d) { fs::create_symlink("flow32-last.png", d + "/x.gif"); },
       {{"FLOW_CAPTURE", "{dir}"}, {"FLOW_RECORD", "{dir}/x.gif"}},
       std::nullopt,
       2,
       "FLOW_RECORD must name a file of its own, not \"{dir}/x.gif\", which a capture writes"},
      {"a capture's name that is a dangling link to the report",
       [](auto& d) { fs::create_symlink("r.json", d + "/flow32-5.png"); },
       {{"FLOW_CAPTURE", "{dir}"}, {"FLOW_CAPTURE_FRAMES", "5"}, {"FLOW_REPORT", "{dir}/r.json"}},
       std::nullopt,
       2,
       "FLOW_REPORT must name a file of its own, not \"{dir}/r.json\", which a capture writes"},
      {"a report named as a capture",
       nullptr,
       {{"FLOW_CAPTURE", "{dir}"}, {"FLOW_REPORT", "{dir}/flow32-last.png"}},
       std::nullopt,
       2,
       "FLOW_REPORT must name a file of its own, not \"{dir}/flow32-last.png\", which a capture "
       "writes"},
      {"hashes that are the report",
       nullptr,
       {{"FLOW_REPORT", "{dir}/r.txt"}, {"FLOW_HASHES", "{dir}/r.txt"}},
       std::nullopt,
       2,
       "FLOW_HASHES must name a file of its own, not \"{dir}/r.txt\", which FLOW_REPORT writes"},
      {"hashes that are a link to the recording",
       [](auto& d) { fs::create_symlink("x.gif", d + "/h.txt"); },
       {{"FLOW_RECORD", "{dir}/x.gif"}, {"FLOW_HASHES", "{dir}/h.txt"}},
       std::nullopt,
       2,
       "FLOW_HASHES must name a file of its own, not \"{dir}/h.txt\", which FLOW_RECORD writes"},
      {"hashes named as a capture",
       nullptr,
       {{"FLOW_CAPTURE", "{dir}"}, {"FLOW_HASHES", "{dir}/flow32-7.png"}},
       std::nullopt,
       2,
       "FLOW_HASHES must name a file of its own, not \"{dir}/flow32-7.png\", which a capture "
       "writes"},
      {"a named pipe for the hashes",
       [](auto& d) { MakeFifo(d + "/h.txt"); },
       {{"FLOW_HASHES", "{dir}/h.txt"}},
       std::nullopt,
       2,
       "FLOW_HASHES must be a regular file that can be created or replaced, not \"{dir}/h.txt\" "
       "(a named pipe)"},
      {"a full disk under the recording",
       nullptr,
       {{"FLOW_KEYS", "5:Esc"}, {"FLOW_RECORD", "{dir}/run.gif"}},
       2000,
       4,
       "cannot write \"{dir}/run.gif\": File too large"},
      {"a full disk under a capture",
       nullptr,
       {{"FLOW_KEYS", "5:Esc"}, {"FLOW_CAPTURE", "{dir}"}, {"FLOW_CAPTURE_FRAMES", "2"}},
       2000,
       4,
       "cannot write \"{dir}/flow32-2.png\": File too large"},
      {"a full disk under the report",
       nullptr,
       {{"FLOW_KEYS", "5:Esc"}, {"FLOW_REPORT", "{dir}/report.json"}},
       2000,
       4,
       "cannot write \"{dir}/report.json\": File too large"},
      {"a full disk under the hashes",
       nullptr,
       {{"FLOW_KEYS", "2000:Esc"}, {"FLOW_HASHES", "{dir}/h.txt"}},
       60000,
       4,
       "cannot write \"{dir}/h.txt\": File too large"},
      {"escape sequences",
       nullptr,
       {{"FLOW_SPEED", "\x1b]2;x\a\x1b[2J"}},
       std::nullopt,
       2,
       "not \"\\x1b]2;x\\x07\\x1b[2J\""},
      {"a newline", nullptr, {{"FLOW_SPEED", "1\n2"}}, std::nullopt, 2, "not \"1\\n2\""},
      {"bytes that are not UTF-8",
       nullptr,
       {{"FLOW_SPEED", "\xff\xc3("}},
       std::nullopt,
       2,
       "not \"\\xff\\xc3(\""},
      {"an invisible control byte",
       nullptr,
       {{"FLOW_KEYS",
         "1:\x01"
         "Esc"}},
       std::nullopt,
       2,
       "unknown key \"\\x01Esc\""},
      {"a long value",
       nullptr,
       {{"FLOW_SPEED", std::string(100000, '9')}},
       std::nullopt,
       2,
       "not \"" + std::string(80, '9') + "...\""},
      {"a key script named pipe that nobody writes",
       [](auto& d) { MakeFifo(d + "/keys"); },
       {{"FLOW_KEYS", "@{dir}/keys"}},
       std::nullopt,
       2,
       "FLOW_KEYS=@PATH must name a file that can be read, not \"{dir}/keys\" (a named pipe that "
       "nobody writes)"},
      {"a key script file that is missing",
       nullptr,
       {{"FLOW_KEYS", "@{dir}/keys"}},
       std::nullopt,
       2,
       "FLOW_KEYS=@PATH must name a file that can be read, not \"{dir}/keys\" (No such file or "
       "directory)"},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    // A folder for each row, so that the pipes, links and files of one cannot change the listing
    // of the next.
    const std::string dir = flowtest::MakeTempDir();
    if (fault.prepare)
      fault.prepare(dir);
    // Taken after the preparation and before the run. Taken earlier, the row's own pipes and links
    // would look like files the program left.
    const std::set<std::string> before = FilesIn(dir);
    // The default goes in first and the row's settings are appended, so a row with a key script of
    // its own has two entries of that name in the list, the row's being the last.
    flowtest::SettingList settings = {{"FLOW_KEYS", "1000:Esc"}};  // an ending, unless given
    for (const auto& [name, value] : fault.settings)
      settings.emplace_back(name, InDir(value, dir));
    // Declared outside the block below because the checks need it after the limit has gone.
    flowtest::RunResult result;
    {
      // The block gives the limit the lifetime of the run alone: it is made just before the
      // program starts and destroyed before the checks, so it does not reach into the next row.
      std::optional<flowtest::FileSizeLimit> full_disk;
      // Asks whether the row gives a limit at all, not whether it is other than zero; a limit of 0
      // would be set too.
      if (fault.file_size_limit)
        full_disk.emplace(*fault.file_size_limit);
      result = flowtest::RunProgram(FLOW32_PATH, settings);
    }
    EXPECT_EQ(result.exit_code, fault.exit_code) << result.err;
    // Looks for the text anywhere in the line, so a row may give only the part that matters, such
    // as "(it is read-only)".
    EXPECT_NE(result.err.find(InDir(fault.says, dir)), std::string::npos) << result.err;
    EXPECT_TRUE(result.err.starts_with("flow32: ")) << result.err;
    // The first newline has to be the last byte, which means one line, and a finished one: for
    // "ab\n" both sides are 2. With empty output both sides would be the largest size_t and agree,
    // so the prefix check above is what demands a message at all.
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "not one line: " << result.err;
    EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << "an escape reached the terminal";
    // Compares names in both directions: a temporary or a half-written output would be one too
    // many, a pipe or link replaced by nothing one too few. For the full-disk rows it means that
    // the output's own name must not appear either.
    EXPECT_EQ(FilesIn(dir), before) << "a file was left or removed";
  }
}

// Each way a message echoes what it was given, given control bytes, a newline and 100 KB: one
// short line with nothing the terminal would obey.
TEST(Faults, EveryEchoedValueIsEscapedAndCut) {
  // Erases the screen, sets the window title and ends in a newline, 11 bytes in all. Echoed raw,
  // it would act on the terminal and also break the message in two.
  const std::string hostile = "\x1b[2J\x1b]0;x\a\n";
  // The control bytes come first, so they lie in the part of the value that is still shown once
  // the rest is cut; behind the long run of x they might never be echoed. It is 100,011 bytes
  // long.
  const std::string huge = hostile + std::string(100000, 'x');
  std::string many_frames;
  // The 12,000 frames from 10 to 12009, joined by commas without one in front, make 60,929 bytes.
  // The row that uses them ends its run at frame 5, so every one of them stays unreached.
  for (int frame = 10; frame < 12010; ++frame)
    many_frames += (many_frames.empty() ? "" : ",") + std::to_string(frame);
  // The last row differs from the others: its run succeeds with code 0 and still has a line to say
  // on standard error, so the same checks apply to a notice as to an error.
  const struct {
    const char* what;
    flowtest::SettingList settings;
    std::vector<std::string> arguments;
    // Set for the late errors, whose paths are accepted at the start and echoed only when writing
    // fails.
    std::optional<rlim_t> file_size_limit;
    int exit_code;
  } cases[] = {
      {"a stray argument", {}, {huge}, std::nullopt, 2},
      {"an option that is none", {}, {"--" + huge + "=1"}, std::nullopt, 2},
      {"an option's value", {}, {"--speed=" + huge}, std::nullopt, 2},
      {"a value for --help", {}, {"--help=" + huge}, std::nullopt, 2},
      {"a variable's value", {{"FLOW_SPEED", huge}}, {}, std::nullopt, 2},
      {"a variable that is none", {{"FLOW_" + huge, "1"}}, {}, std::nullopt, 2},
      {"a key's name", {{"FLOW_KEYS", "5:" + huge}}, {}, std::nullopt, 2},
      {"a key script file's path", {{"FLOW_KEYS", "@{dir}/" + hostile}}, {}, std::nullopt, 2},
      {"an output's path", {{"FLOW_REPORT", "{dir}/" + huge}}, {}, std::nullopt, 2},
      {"a recording's path in a late error",
       {{"FLOW_KEYS", "5:Esc"}, {"FLOW_RECORD", "{dir}/" + hostile + ".gif"}},
       {},
       2000,
       4},
      {"a report's path in a late error",
       {{"FLOW_KEYS", "5:Esc"}, {"FLOW_REPORT", "{dir}/" + hostile}},
       {},
       2000,
       4},
      {"the frames a run never reached",
       {{"FLOW_KEYS", "5:Esc"}, {"FLOW_CAPTURE", "{dir}"}, {"FLOW_CAPTURE_FRAMES", many_frames}},
       {},
       std::nullopt,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = flowtest::MakeTempDir();
    flowtest::SettingList settings = {{"FLOW_KEYS", "1000:Esc"}};
    for (const auto& [name, value] : c.settings)
      settings.emplace_back(InDir(name, dir), InDir(value, dir));
    flowtest::RunResult result;
    {
      std::optional<flowtest::FileSizeLimit> full_disk;
      if (c.file_size_limit)
        full_disk.emplace(*c.file_size_limit);
      result =
          flowtest::RunProgram(FLOW32_PATH, settings, std::chrono::seconds(60), {}, c.arguments);
    }
    // Only the start of the output is printed on a failure, since a value that was not cut would
    // fill the test log with 100 KB.
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err.substr(0, 300);
    EXPECT_TRUE(result.err.starts_with("flow32: ")) << result.err.substr(0, 300);
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "not one line";
    // The closing newline is left out of the range. Where char is signed, bytes from 0x80 up are
    // negative and would count as below 0x20, so the first comparison keeps the bytes of UTF-8
    // text from being taken for control bytes.
    EXPECT_TRUE(std::none_of(result.err.begin(), result.err.end() - 1, [](char byte) {
      return byte >= 0 && byte < 0x20;
    })) << "a control byte reached the terminal";
    // Leaves room for the message and a shortened value. The hostile values that are not cut are
    // at least 60,929 bytes long where they are huge, far over the bound.
    EXPECT_LT(result.err.size(), 600u) << result.err.substr(0, 300);
  }
}

// The script's one entry lies at frame 5 and does not end the program, so nothing would ever end
// the run. It has to stop by itself and name that frame, in both programs.
TEST(Faults, AKeyScriptSpentWhileTheProgramRunsEndsWithCode3AndOneLine) {
  // A key flow32 does not end on, and a lock key, which puts nothing in flow16's buffer.
  const std::pair<std::string, std::string> runs[] = {{FLOW32_PATH, "5:A"},
                                                      {FLOW16_PATH, "5:NumLock"}};
  for (const auto& [program, keys] : runs) {
    const auto result = flowtest::RunProgram(program, {{"FLOW_KEYS", keys}});
    EXPECT_EQ(result.exit_code, 3) << program;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find("the key script ended at frame 5 and the program had not ended"),
              std::string::npos)
        << result.err;
  }
}

TEST(Faults, TwoNamesOfOneFileInTheCurrentFolderAreOneOutput) {
  const std::string dir = flowtest::MakeTempDir();
  // The current folder belongs to the whole process. It is changed because the program inherits it
  // and the two names are relative, and it is put back before the checks, so that later tests
  // start where they expect to.
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  const flowtest::RunResult result = flowtest::RunProgram(
      FLOW32_PATH, {{"FLOW_KEYS", "3:Esc"}, {"FLOW_RECORD", "x.gif"}, {"FLOW_REPORT", "./x.gif"}});
  fs::current_path(before);
  EXPECT_EQ(result.exit_code, 2);
  // The message quotes the name as it was given, with its "./", although the comparison must have
  // seen through it.
  EXPECT_NE(result.err.find("FLOW_REPORT must name a file of its own, not \"./x.gif\""),
            std::string::npos)
      << result.err;
  // The clash is found before either output is created, so the folder that began empty is empty
  // still.
  EXPECT_TRUE(fs::is_empty(dir));
}

// Standard output or error a pipe that nobody reads any more: the exit code is still the one
// documented, and the report still says it.
TEST(Faults, AClosedPipeLeavesTheExitCodeAlone) {
  const struct {
    std::string program;
    // Pasted into the shell command as assignments in front of the program, separated by spaces,
    // so no value may hold a space. The shell fills in $dir, which the command sets first.
    std::string settings;
    int exit_code;
  } cases[] = {
      {FLOW32_PATH, "FLOW_SPEED=fast", 2},  // its line on standard error
      {FLOW16_PATH, "FLOW_MEMORY=0 FLOW_KEYS=9:Esc FLOW_REPORT=$dir/report.json", 203},  // output
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program + " " + c.settings);
    const std::string dir = flowtest::MakeTempDir();
    // A pipe whose one reader (3, opened so that the writer's open does not wait) is closed
    // before the program starts writing to it.
    const std::string command = "dir=" + dir +
                                "; mkfifo $dir/pipe; exec 3<>$dir/pipe 4>$dir/pipe 3<&-; "
                                "FLOW_VIDEO=headless " +
                                c.settings + " " + c.program + " >&4 2>&4; echo $? >$dir/code";
    // The single quotes keep the outer shell from expanding $dir and $?, so the command itself may
    // not contain one. The status checked here is that of the last echo, not of the program, whose
    // own code goes into the file.
    ASSERT_EQ(std::system(("sh -c '" + command + "'").c_str()), 0);
    std::string code;
    // If the file is missing or empty, the string stays empty and the comparison below fails.
    std::ifstream(dir + "/code") >> code;
    EXPECT_EQ(code, std::to_string(c.exit_code));
    // Of the two rows this is the one that asks for a report; the other is refused for its
    // settings.
    if (c.exit_code == 203) {
      std::stringstream report;
      report << std::ifstream(dir + "/report.json").rdbuf();
      EXPECT_NE(report.str().find("\"exit_code\": 203"), std::string::npos) << report.str();
    }
  }
}

}  // namespace
