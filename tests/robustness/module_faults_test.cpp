// Modules that are not to be loaded: a copy of flow32 and its modules, one of them spoilt, is
// refused in one line, with the exit code of what the module brings and no file left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;

// Serves as user and as group. The message expected further down spells the number out, so the two
// have to change together.
constexpr uid_t Nobody = 65534;

// flow32 in PREFIX/bin and its modules where it looks for them.
struct Package {
  // Members are initialised in the order they are declared, and the two paths below are built from
  // this one, so it has to stay first.
  std::string prefix = flowtest::MakeTempDir();
  std::string program = prefix + "/bin/flow32";
  // The macro is a string literal relative to the program's folder and is joined to "/bin/" by the
  // compiler. Normalising works on the text alone, before the folder exists: a value like
  // "../lib/x" would give PREFIX/lib/x. The expected messages quote the path in this form.
  std::string modules = fs::path(prefix + "/bin/" FLOW_MODULE_FOLDER).lexically_normal();

  // Copies everything, so a test can spoil, move or delete a module without touching the ones the
  // build made.
  Package() {
    fs::create_directories(prefix + "/bin");
    fs::copy_file(FLOW32_PATH, program);
    fs::create_directories(modules);
    for (const auto& module : fs::directory_iterator(FLOW_MODULE_DIR))
      fs::copy_file(module.path(), modules + "/" + module.path().filename().string());
  }
  std::string Module(const std::string& name) const { return modules + "/flow-" + name + ".so"; }
};

// Replaces the first occurrence only, and fails if there is none, so a row cannot pass by running
// an unspoilt module.
void ReplaceInFile(const std::string& path, const std::string& text, const std::string& with) {
  std::string bytes;
  {
    // The inner block closes the file before it is opened again for writing, which empties it.
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const auto at = bytes.find(text);
  ASSERT_NE(at, std::string::npos) << text;
  bytes.replace(at, text.size(), with);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The module NAME moved into FOLDER (made with PERMISSIONS) beside the others, where a symbolic
// link to it takes its place.
void MoveBehindLink(const Package& package, const std::string& name, const std::string& folder,
                    fs::perms permissions) {
  const std::string moved = package.modules + "/" + folder + "/flow-" + name + ".so";
  fs::create_directories(package.modules + "/" + folder);
  // Set explicitly because the process's umask takes bits away from a folder as it is created.
  // Only the innermost folder gets this mode; for "open/inner", the folder "open" keeps the one it
  // was made with.
  fs::permissions(package.modules + "/" + folder, permissions);
  fs::rename(package.Module(name), moved);
  // Has to follow the rename, which frees the name. The target is relative to the folder the link
  // lies in, so it names the file just moved.
  fs::create_symlink(folder + "/flow-" + name + ".so", package.Module(name));
}

struct ModuleFault {
  const char* what;
  // Gets the package as const because it changes files on disk, not the paths that lead to them.
  std::function<void(const Package&)> spoil;
  flowtest::SettingList settings;  // "{out}" stands for an empty folder for the outputs
  // In the table it is 4 where the module writes an output and 1 where it shows the picture, in a
  // window or a terminal.
  int exit_code;
  std::string says;  // after "cannot load the ", where "{modules}" stands for their folder
};

std::string Expanded(std::string text, const std::string& placeholder, const std::string& value) {
  // As the search resumes behind the inserted value, a value that contained the placeholder would
  // not be expanded without end.
  for (auto at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
  return text;
}

TEST(ModuleFaults, EachIsRefusedInOneLineWithItsCodeAndNoFileLeft) {
  const ModuleFault faults[] = {
      {"a module cut short",
       [](const Package& p) { fs::resize_file(p.Module("png"), 100000); },
       {{"FLOW_CAPTURE", "{out}"}},
       4,
       "png module: \"{modules}/flow-png.so\" is cut short: 100000 bytes of the "},
      {"the terminal module as the window module",
       [](const Package& p) {
         // A sound library of the same build in the wrong place: it can only be told apart by what
         // it says it is, not by its name or format.
         fs::copy_file(p.Module("terminal"), p.Module("window"),
                       fs::copy_options::overwrite_existing);
       },
       {{"FLOW_VIDEO", "window"}},
       1,
       "window module: \"{modules}/flow-window.so\" is the terminal module, not the window "
       "module; install the package again"},
      {"the video module as the GIF module",
       [](const Package& p) {
         fs::copy_file(p.Module("video"), p.Module("gif"), fs::copy_options::overwrite_existing);
       },
       {{"FLOW_RECORD", "{out}/run.gif"}},
       4,
       "gif module: \"{modules}/flow-gif.so\" is the video module, not the gif module"},
      {"a module of another build",
       [](const Package& p) {
         const std::string build = FLOW_BUILD_ID;
         // As many x as the id has characters, so nothing behind it in the library moves and the
         // id is the one thing wrong with the file.
         ReplaceInFile(p.Module("video"), build, std::string(build.size(), 'x'));
       },
       {{"FLOW_RECORD", "{out}/run.mp4"}},
       4,
       "video module: \"{modules}/flow-video.so\" belongs to another build"},
      {"the hashes module missing",
       [](const Package& p) { fs::remove(p.Module("hashes")); },
       {{"FLOW_HASHES", "{out}/hashes.txt"}},
       4,
       "hashes module: "},
      {"a file that is no module",
       [](const Package& p) { std::ofstream(p.Module("png"), std::ios::trunc) << "#!/bin/sh\n"; },
       {{"FLOW_CAPTURE", "{out}"}},
       4,
       "png module: \"{modules}/flow-png.so\" is not a shared library of this machine"},
      {"a module folder anyone can write",
       [](const Package& p) { fs::permissions(p.modules, fs::perms::all); },
       {{"FLOW_RECORD", "{out}/run.webm"}},
       4,
       "video module: its folder \"{modules}\" can be changed by others than its owner (mode "
       "0777); make it writable by its owner alone (chmod go-w)"},
      {"a module through a link into a folder anyone can write",
       [](const Package& p) { MoveBehindLink(p, "png", "open", fs::perms::all); },
       {{"FLOW_CAPTURE", "{out}"}},
       4,
       "png module: its folder \"{modules}/open\" can be changed by others than its owner (mode "
       "0777); make it writable by its owner alone (chmod go-w)"},
      {"a module through a link and a folder anyone can write on its way",
       [](const Package& p) {
         // The module's own folder is open to its owner alone, so it passes. The next line opens
         // the folder above it, which has to come second because this call creates it.
         MoveBehindLink(p, "gif", "open/inner", fs::perms::owner_all);
         fs::permissions(p.modules + "/open", fs::perms::all);
       },
       {{"FLOW_RECORD", "{out}/run.gif"}},
       4,
       "gif module: the folder \"{modules}/open\" on its way can be changed by others than its "
       "owner (mode 0777)"},
      {"a module anyone can write",
       [](const Package& p) {
         // Adds the one bit and keeps the rest; without the option the mode would become write for
         // others and nothing else, and the module could not be read by its owner.
         fs::permissions(p.Module("terminal"), fs::perms::others_write, fs::perm_options::add);
       },
       {{"FLOW_VIDEO", "terminal"}},
       1,
       "terminal module: \"{modules}/flow-terminal.so\" can be changed by others than its owner"},
  };
  for (const ModuleFault& fault : faults) {
    SCOPED_TRACE(fault.what);
    const Package package;
    fault.spoil(package);
    const std::string out = flowtest::MakeTempDir();
    // A copy, because the table is const and the placeholder is replaced in the values themselves.
    flowtest::SettingList settings = fault.settings;
    for (auto& [name, value] : settings)
      value = Expanded(value, "{out}", out);
    // If a spoilt module were loaded after all, the run would end at frame 3 and fail on its exit
    // code instead of running on.
    settings.emplace_back("FLOW_KEYS", "3:Esc");
    const auto result = flowtest::RunProgram(package.program, settings);
    EXPECT_EQ(result.exit_code, fault.exit_code) << result.err;
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // a prefix. What follows may vary, such as the full size of the module that was cut short.
    EXPECT_EQ(
        result.err.rfind(
            "flow32: cannot load the " + Expanded(fault.says, "{modules}", package.modules), 0),
        0u)
        << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_TRUE(fs::is_empty(out));
  }
}

TEST(ModuleFaults, AModuleFolderOfAnotherUserIsRefused) {
  const Package package;
  // The folder is given away first and the user checked second: a test running as that very user
  // would own the folder, and nothing would be refused.
  if (chown(package.modules.c_str(), Nobody, Nobody) != 0 || geteuid() == Nobody)
    GTEST_SKIP() << "only root can give the folder to another user";
  const auto result = flowtest::RunProgram(package.program, {{"FLOW_VIDEO", "terminal"}});
  EXPECT_EQ(result.exit_code, 1) << result.err;
  // Compared as a whole line, number included. The modules inside still belong to the user running
  // the test, so the folder's owner alone is the reason.
  EXPECT_EQ(result.err, "flow32: cannot load the terminal module: its folder \"" + package.modules +
                            "\" belongs to user 65534, neither you nor root; only modules of "
                            "yours or root's are loaded\n");
}

TEST(ModuleFaults, AProgramInAFolderWithControlBytesInItsNameSaysItEscaped) {
  // Without its modules, whose folder the line names.
  const std::string bin = flowtest::MakeTempDir() + "/\x1b]0;x\a/bin";
  fs::create_directories(bin);
  fs::copy_file(FLOW32_PATH, bin + "/flow32");
  const auto result = flowtest::RunProgram(bin + "/flow32", {{"FLOW_VIDEO", "terminal"}});
  EXPECT_EQ(result.exit_code, 1) << result.err;
  // The doubled backslashes stand for the visible characters \x1b and \x07, so the name has to
  // appear spelt out.
  EXPECT_NE(result.err.find("\\x1b]0;x\\x07"), std::string::npos) << result.err;
  // Taking the byte as unsigned keeps those from 0x80 up out of the range below 0x20. The closing
  // newline is left out.
  EXPECT_TRUE(std::none_of(result.err.begin(), result.err.end() - 1, [](unsigned char c) {
    return c < 0x20 || c == 0x7F;
  })) << result.err;
}

TEST(ModuleFaults, VersionNamesEachSlotsOwnLibraries) {
  const Package package;
  // Puts the GIF module in the PNG module's place while the GIF module keeps its own, so one file
  // is good in one slot and wrong in the other.
  fs::copy_file(package.Module("gif"), package.Module("png"), fs::copy_options::overwrite_existing);
  const auto result =
      flowtest::RunProgram(package.program, {}, std::chrono::seconds(60), {}, {"--version"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // A refused module does not make the listing fail: the exit code is 0 and the GIF module's
  // library follows directly. No libpng may be named, as the module that would bring it is not
  // there.
  EXPECT_NE(result.out.find("the png module refused, giflib "), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("libpng"), std::string::npos) << result.out;
}

}  // namespace
