// The programs' command line: the usage, the version, options with their variables' effect, and
// wrong options or settings that could never work ending the run before it starts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "images.h"
#include "platform/settings/settings.h"
#include "programs.h"
#include "run_program.h"

namespace {

using namespace std::chrono_literals;

// The parameter is a program's path, so each test here runs once per program. The fixture is built
// anew for each run, which gives every test an empty folder of its own.
class CommandLineTest : public ::testing::TestWithParam<std::string> {
 protected:
  flowtest::RunResult Run(const flowtest::SettingList& settings,
                          const std::vector<std::string>& arguments) {
    return flowtest::RunProgram(GetParam(), settings, 60s, {}, arguments);
  }
  std::string Name() const { return std::filesystem::path(GetParam()).filename().string(); }

  std::string dir = flowtest::MakeTempDir();
  // Must stay declared after dir: members are initialised in order of declaration, and this one
  // reads dir.
  std::string report = dir + "/report.json";
  // A named pipe, in a folder of its own.
  std::string pipe = [] {
    // Kept out of dir, which the test of wrong options requires to be empty after each run.
    const std::string path = flowtest::MakeTempDir() + "/pipe";
    mkfifo(path.c_str(), 0600);
    return path;
  }();
};

TEST_P(CommandLineTest, HelpAndVersionAnswerOnStandardOutputAndEndWithCode0) {
  for (const char* help : {"--help", "-h"}) {
    // Both the bad FLOW_SPEED and the unknown --bogus would end a run with an error; asking for
    // help has to win over them, wherever the fault comes from.
    const flowtest::RunResult result = Run({{"FLOW_SPEED", "bad"}}, {help, "--bogus"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(result.out.starts_with("Usage: " + Name() + " [OPTION]...\n")) << result.out;
    // Each program lists its own settings and exit codes: only flow16 takes DOS memory.
    const bool dos_memory = Name() == "flow16";
    for (const host::settings::SettingInfo& setting : host::settings::AllSettings()) {
      const bool own = setting.variable != "FLOW_MEMORY" || dos_memory;
      // The two leading spaces match the option where the list of settings indents it, not a
      // mention in running text. The comparison with own checks both ways: a setting that acts
      // here is listed, and one that does not is absent.
      EXPECT_EQ(result.out.find("  " + std::string(setting.option)) != std::string::npos, own)
          << setting.option;
      EXPECT_EQ(result.out.find(setting.variable) != std::string::npos, own) << setting.variable;
    }
    EXPECT_EQ(result.out.find("\n  203 ") != std::string::npos, dos_memory);
    for (const char* part : {"--video=window", "--video=terminal", "--video=headless",
                             "Exit status:", "Keys: ", "-V, --version"}) {
      EXPECT_NE(result.out.find(part), std::string::npos) << part;
    }
  }
  for (const char* version : {"--version", "-V"}) {
    const flowtest::RunResult result = Run({}, {version});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_TRUE(result.out.starts_with(Name() + " " + FLOW_VERSION + "\n")) << result.out;
    for (const char* library : {"SDL ", "chafa ", "libpng ", "giflib ", "FFmpeg "})
      EXPECT_NE(result.out.find(library), std::string::npos) << library;
  }
  // Two runs must print the same text, so nothing that varies from run to run may enter the help.
  EXPECT_EQ(Run({}, {"--help"}).out, Run({}, {"--help"}).out);
}

TEST_P(CommandLineTest, OptionsRunTheProgramAndBeatTheirVariables) {
  // Each variable would show if it won: FLOW_KEYS would end the run at frame 9 instead of 5, and
  // FLOW_REPORT points into a folder that should not exist. The arguments also mix the two
  // spellings, a value after a space and a value after an equals sign.
  const flowtest::RunResult result =
      Run({{"FLOW_KEYS", "9:Esc"}, {"FLOW_REPORT", "/no/such/folder/report.json"}},
          {"--keys", "2:LShift RShift, 5:Esc", "--report=" + report, "--capture", dir,
           "--capture-frames=3"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(flowtest::ReadJson(report)["frames"], 5);
  EXPECT_TRUE(std::filesystem::exists(dir + "/" + Name() + "-3.png"));

  const std::string script = dir + "/keys.txt";
  // The stream is a temporary, so it is closed, and the script fully written, before the program
  // starts. The line break after the comma checks that entries may be spread over lines.
  std::ofstream(script) << "2:LShift RShift,\n7:Esc\n";
  const flowtest::RunResult from_file = Run({}, {"--keys=@" + script, "--report", report});
  ASSERT_EQ(from_file.exit_code, 0) << from_file.err;
  // The report is the same file as before, so 7 instead of 5 also shows that the second run
  // replaced it.
  EXPECT_EQ(flowtest::ReadJson(report)["frames"], 7);
}

TEST_P(CommandLineTest, AWrongOptionOrAUselessSettingEndsBeforeAnythingRunsWithCode2) {
  struct Case {
    flowtest::SettingList settings;
    std::vector<std::string> arguments;
    std::string says;
  };
  // Each case pairs the settings and arguments of one run with a part of the message it must give.
  // In the last one --look follows --window-id and is not taken for its value, and the single dash
  // of -window-id is answered with the option's proper spelling.
  const Case cases[] = {
      {{}, {"--bogus"}, ": --bogus is not an option; the options are --help, "},
      {{}, {"--keys=5:Esc", "--speed"}, ": --speed needs a value: --speed=FPS|max; see --help"},
      {{}, {"--keys=5:Esc", "--speed=fast"}, ": --speed must be a number of frames per second"},
      {{}, {"--keys=5:Esc", "now"}, ": \"now\" is not an option"},
      {{}, {"--help=yes"}, ": --help takes no value, not \"yes\"; see --help"},
      {{},
       {"--keys=5:Escape"},
       ": --keys must be entries FRAME:KEYS such as \"100:+Esc,101:-Esc\", "
       "but unknown key \"Escape\" in entry \"5:Escape\"; the nearest key name is \"Esc\"; see "
       "--help"},
      {{{"FLOW_KEYS", "5:Esc"}}, {"--capture-frames=3"}, ": --capture-frames chooses frames"},
      {{}, {}, ": a headless run has no keys but a key script's"},
      {{{"FLOW_KEYS", ""}}, {"--video=HEADLESS"}, "give one such as --keys=100:Esc"},
      // An output's message names the option it was given by.
      {{},
       {"--keys=5:Esc", "--report=" + pipe},
       ": --report must be a regular file that can be created or replaced, not \"" + pipe +
           "\" (a named pipe)"},
      {{{"FLOW_RECORD", dir + "/x.gif"}},
       {"--keys=5:Esc", "--report", dir + "/x.gif"},
       ": --report must name a file of its own, not \"" + dir +
           "/x.gif\", which FLOW_RECORD writes"},
      // Settings that cannot act here, named as they were given.
      {{}, {"--keys=5:Esc", "--video="}, ": --video must be auto, window, terminal or headless"},
      {{{"FLOW_KEYS", "5:Esc"}, {"FLOW_LOOK", "crt"}, {"FLOW_COLORS", "16"}},
       {},
       ": FLOW_LOOK acts on a picture scaled to the host's pixels, which FLOW_VIDEO=headless does "
       "not show; leave it out"},
      {{{"FLOW_KEYS", "5:Esc"}},
       {"-window-id", "--look", "crt"},
       ": --window-id needs a value: --window-id=ID"},
  };
  for (const Case& c : cases) {
    flowtest::SettingList settings = c.settings;
    // Every run is given a report to write, so one that got as far as running would leave a file
    // in dir. Where a case passes --report itself, the option beats this variable.
    settings.emplace_back("FLOW_REPORT", report);
    const flowtest::RunResult result = Run(settings, c.arguments);
    EXPECT_EQ(result.exit_code, 2) << c.says;
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    EXPECT_TRUE(result.err.ends_with("; see --help\n")) << result.err;
    // The first line break must be the last character. With no output at all both sides would be
    // npos and agree, so it is the check above that rules out an empty message.
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "not one line: " << result.err;
    // The folder is shared by all the cases, so a file left by one would fail those after it too.
    EXPECT_TRUE(std::filesystem::is_empty(dir)) << "something was written";
  }
  // Only flow16 takes memory from DOS.
  const flowtest::RunResult memory = Run({{"FLOW_KEYS", "5:Esc"}}, {"--memory=300000"});
  if (Name() == "flow16") {
    EXPECT_EQ(memory.exit_code, 0) << memory.err;
  } else {
    EXPECT_EQ(memory.exit_code, 2);
    EXPECT_EQ(memory.err, Name() + ": --memory cannot act in " + Name() +
                              ", which takes no memory from DOS; leave it out; see --help\n");
  }
}

TEST_P(CommandLineTest, CaptureFramesTheRunNeverReachedAreNamedInOneWarningAtExit) {
  // The last frame counted is captured; the one after it is the first never reached.
  const flowtest::RunResult result =
      Run({}, {"--keys=5:Esc", "--capture=" + dir, "--capture-frames=3,5,6,1000,last"});
  // A frame that was never reached is only warned about; the run still counts as a success.
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err,
            Name() + ": warning: frames 6, 1000 were not captured: the run ended after 5 frames\n");
  for (const char* captured : {"3", "5", "last"})
    EXPECT_TRUE(std::filesystem::exists(dir + "/" + Name() + "-" + captured + ".png")) << captured;
  EXPECT_FALSE(std::filesystem::exists(dir + "/" + Name() + "-6.png"));
}

// The last argument names each instance after its program, so a failure tells which one it came
// from.
INSTANTIATE_TEST_SUITE_P(Programs, CommandLineTest, ::testing::ValuesIn(flowtest::Programs()),
                         flowtest::ProgramName);

}  // namespace
