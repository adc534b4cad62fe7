/*
 * Checks the way from text to Settings, both from environment variables and from a command line.
 * Read hands an environment block straight to ReadSettings. ReadBoth parses a command line,
 * appends its options to the variables in one list and passes that list on, so that a later value
 * overrides an earlier one. ErrorOf turns a refusal into its message, and Effect drops the record
 * of names so that the two ways can be compared by their result. Refusals must be a single line
 * that names the setting.
 */
#include "platform/settings/settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/settings/command_line.h"
#include "run_program.h"

namespace {

// The environment holds pointers into the strings of variables, which is taken by value and so
// lives until ReadSettings returns. The closing nullptr ends the block.
host::settings::Settings Read(std::vector<std::string> variables) {
  std::vector<const char*> environment;
  for (const std::string& variable : variables)
    environment.push_back(variable.c_str());
  environment.push_back(nullptr);
  return host::settings::ReadSettings(environment.data());
}

TEST(Settings, DefaultsWhenNothingIsSet) {
  const host::settings::Settings s = Read({"HOME=/root", "PATH=/bin"});
  EXPECT_FALSE(s.video);
  EXPECT_FALSE(s.speed_given);
  EXPECT_TRUE(s.keys.empty());
  EXPECT_FALSE(s.capture_folder);
  // With no frames named, a capture is of the last frame.
  EXPECT_TRUE(s.capture_frames.last);
  EXPECT_EQ(s.dos_memory_bytes, pc::DefaultDosMemoryBytes);
  EXPECT_EQ(s.view.aspect, host::backend::Aspect::FourThree);
  EXPECT_EQ(s.view.scaling, host::backend::Scaling::Integer);
  EXPECT_EQ(s.view.look, host::backend::Look::Sharp);
  EXPECT_EQ(s.view.colours, host::backend::TerminalColours::Auto);
}

TEST(Settings, ReadsGoodValues) {
  const host::settings::Settings s =
      Read({"FLOW_VIDEO=headless", "FLOW_SPEED=35.5", "FLOW_KEYS=3:Esc", "FLOW_CAPTURE=/tmp",
            "FLOW_CAPTURE_FRAMES=2,1,last", "FLOW_REPORT=/tmp/r.json", "FLOW_HASHES=/tmp/h.txt",
            "FLOW_MEMORY=4096", "FLOW_SCALE=3", "FLOW_FULLSCREEN=yes", "FLOW_ASPECT=square",
            "FLOW_SCALING=fit", "FLOW_LOOK=CRT", "FLOW_COLORS=256"});
  EXPECT_EQ(s.video, "headless");
  EXPECT_EQ(s.speed, 35.5);
  ASSERT_EQ(s.keys.size(), 1u);
  EXPECT_EQ(s.capture_folder, "/tmp");
  // Numbers go into a set, so "2,1" and "1,2" mean the same, while "last" sets a flag of its own.
  EXPECT_EQ(s.capture_frames.numbers, (std::set<uint64_t>{1, 2}));
  EXPECT_TRUE(s.capture_frames.last);
  EXPECT_EQ(s.report_path, "/tmp/r.json");
  EXPECT_EQ(s.hashes_path, "/tmp/h.txt");
  EXPECT_EQ(s.dos_memory_bytes, 4096u);
  EXPECT_EQ(s.view.scale, 3);
  EXPECT_TRUE(s.view.fullscreen);
  EXPECT_EQ(s.view.aspect, host::backend::Aspect::Square);
  EXPECT_EQ(s.view.scaling, host::backend::Scaling::Fit);
  EXPECT_EQ(s.view.look, host::backend::Look::Crt);
  EXPECT_EQ(s.view.colours, host::backend::TerminalColours::Indexed256);
  EXPECT_EQ(Read({"FLOW_COLORS=TrueColor"}).view.colours,
            host::backend::TerminalColours::TrueColour);
  EXPECT_FALSE(Read({"FLOW_SPEED=max"}).speed);
  // A given list replaces the default, so naming frame 7 without "last" clears the flag.
  EXPECT_FALSE(Read({"FLOW_CAPTURE=/tmp", "FLOW_CAPTURE_FRAMES=7"}).capture_frames.last);
}

TEST(Settings, ABadValueIsOneLineNamingTheSettingWhatItAcceptsAndWhatItGot) {
  struct Case {
    const char* variable;
    const char* accepts;
    const char* got;
  };
  // Some rows sit at a limit: 1e999 is too large for a double, 9223372036854775808 is 2^63, and
  // 700000 is above the 655360 bytes (640 KiB) allowed. An empty item, as in "1,,2", spoils the
  // whole list, and the message quotes all of it.
  const Case cases[] = {
      {"FLOW_SPEED=0", "frames per second", "\"0\""},
      {"FLOW_SPEED=-5", "frames per second", "\"-5\""},
      {"FLOW_SPEED=abc", "frames per second", "\"abc\""},
      {"FLOW_SPEED=1e999", "frames per second", "\"1e999\""},
      {"FLOW_KEYS=5:Nokey", "FRAME:KEYS", "\"Nokey\""},
      {"FLOW_KEYS=5 Esc", "FRAME:KEYS", "no colon"},
      {"FLOW_KEYS=5:A,2:B", "FRAME:KEYS", "\"2:B\""},
      {"FLOW_CAPTURE_FRAMES=0", "from 1 to", "\"0\""},
      {"FLOW_CAPTURE_FRAMES=-3", "from 1 to", "\"-3\""},
      {"FLOW_CAPTURE_FRAMES=9223372036854775808", "from 1 to", "\"9223372036854775808\""},
      {"FLOW_CAPTURE_FRAMES=1,,2", "from 1 to", "\"1,,2\""},
      {"FLOW_MEMORY=700000", "from 0 to 655360", "\"700000\""},
      {"FLOW_MEMORY=lots", "from 0 to 655360", "\"lots\""},
      {"FLOW_SCALE=0", "from 1 to 16", "\"0\""},
      {"FLOW_FULLSCREEN=maybe", "yes, no", "\"maybe\""},
      {"FLOW_ASPECT=16:9", "4:3 or square", "\"16:9\""},
      {"FLOW_SCALING=smooth", "integer or fit", "\"smooth\""},
      {"FLOW_LOOK=blurry", "sharp, pixels or crt", "\"blurry\""},
      {"FLOW_COLORS=8", "auto, truecolor, 256 or 16", "\"8\""},
      {"FLOW_RECORD_SIZE=640x480", "native or 1600x1200", "\"640x480\""},
  };
  for (const Case& c : cases) {
    const std::string variable = c.variable;
    // The part before the first "=", such as FLOW_SPEED, which the message must begin with.
    const std::string name = variable.substr(0, variable.find('='));
    try {
      Read({c.variable});
      ADD_FAILURE() << c.variable << " was accepted";
    } catch (const host::settings::SettingError& error) {
      const std::string line = error.what();
      EXPECT_TRUE(line.starts_with(name)) << line;
      EXPECT_NE(line.find(c.accepts), std::string::npos) << line;
      EXPECT_NE(line.find(c.got), std::string::npos) << line;
      EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
  }
}

TEST(Settings, AnUnknownFlowNameIsRejectedAndOtherVariablesAreNot) {
  // Only names that begin with the whole prefix are claimed: FLOWER lacks the underscore, and
  // NOT_FLOW_SPEED has the prefix in its middle.
  EXPECT_NO_THROW(Read({"FLOWER=1", "NOT_FLOW_SPEED=x"}));
  try {
    Read({"FLOW_SPEEED=70"});
    ADD_FAILURE() << "a misspelt setting was accepted";
  } catch (const host::settings::SettingError& error) {
    const std::string line = error.what();
    EXPECT_TRUE(line.starts_with("FLOW_SPEEED is not a setting")) << line;
    // "FLOW_SPEEED" does not itself contain "FLOW_SPEED", since a third E stands where the D would
    // be. A match therefore shows that the message also gives the right name.
    EXPECT_NE(line.find("FLOW_SPEED"), std::string::npos) << line;
  }
}

}  // namespace

namespace {

// The settings of a command line given after `variables`, as the programs read them.
host::settings::Settings ReadBoth(const std::vector<std::string>& variables,
                                  const std::vector<std::string>& arguments) {
  // The first element is the program's name, as in main, and the options come after it. The
  // pointers borrow from arguments, which outlives the call.
  std::vector<const char*> argv = {"flow32"};
  for (const std::string& argument : arguments)
    argv.push_back(argument.c_str());
  const host::settings::CommandLine line =
      host::settings::ReadCommandLine(static_cast<int>(argv.size()), argv.data());
  // Help and version requests do not belong here; this helper is for command lines that lead to a
  // run.
  EXPECT_EQ(line.request, host::settings::Request::Run);
  std::vector<host::settings::NamedValue> values;
  for (const std::string& variable : variables) {
    // Splits at the first "=", so a value may contain more of them. Each variable must have one:
    // without it npos + 1 wraps to 0, and the whole string would serve as both name and value.
    const auto equals = variable.find('=');
    values.push_back({variable.substr(0, equals), variable.substr(equals + 1)});
  }
  // The options must come after the variables, because the last value given for a setting wins.
  // Inserted in front, they would lose to the variables.
  values.insert(values.end(), line.options.begin(), line.options.end());
  return host::settings::ReadSettings(values);
}

// A SettingError from any step of ReadBoth comes back as its message. Input that is taken gives
// "accepted", which contains none of the texts the callers look for, so a wrong acceptance fails
// their search.
std::string ErrorOf(const std::vector<std::string>& variables,
                    const std::vector<std::string>& arguments) {
  try {
    ReadBoth(variables, arguments);
  } catch (const host::settings::SettingError& error) {
    return error.what();
  }
  return "accepted";
}

// The settings, the names they were given by aside.
host::settings::Settings Effect(host::settings::Settings settings) {
  // The two ways differ here even when they agree in all else: after --video=terminal the name is
  // --video, after FLOW_VIDEO=terminal it is FLOW_VIDEO.
  settings.given.clear();
  return settings;
}

TEST(CommandLine, EachOptionHasTheEffectOfItsVariableInBothForms) {
  struct Case {
    const char* variable;
    const char* option;
    std::string value;
    std::vector<std::string> with = {};  // the variables it needs beside it
  };
  const std::string script = flowtest::MakeTempDir() + "/keys.txt";
  // The statement's end closes the file, so it is complete before the cases read it. Its entries
  // are parted by a comma and a newline, where the inline script has a comma alone.
  std::ofstream(script) << "3:A B,\n5:+LShift -LShift Esc\n";
  const Case cases[] = {
      {"FLOW_VIDEO", "--video", "terminal"},
      {"FLOW_SPEED", "--speed", "35.5"},
      {"FLOW_KEYS", "--keys", "3:A B,5:+LShift -LShift Esc"},
      {"FLOW_KEYS", "--keys", "@" + script},
      {"FLOW_CAPTURE", "--capture", "/tmp"},
      {"FLOW_RECORD", "--record", "/tmp/run.gif"},
      {"FLOW_RECORD_SIZE", "--record-size", "1600x1200", {"FLOW_RECORD=/tmp/run.gif"}},
      {"FLOW_REPORT", "--report", "/tmp/report.json"},
      {"FLOW_HASHES", "--hashes", "/tmp/hashes.txt"},
      {"FLOW_MEMORY", "--memory", "4096"},
      {"FLOW_SCALE", "--scale", "3"},
      {"FLOW_FULLSCREEN", "--fullscreen", "yes"},
      {"FLOW_ASPECT", "--aspect", "square"},
      {"FLOW_SCALING", "--scaling", "fit"},
      {"FLOW_LOOK", "--look", "pixels"},
      {"FLOW_COLORS", "--colors", "16"},
      {"FLOW_LOOP", "--loop", "yes"},
      {"FLOW_LOOP_BOUND", "--loop-bound", "none", {"FLOW_LOOP=yes"}},
      {"FLOW_ROOT", "--root", "yes"},
      {"FLOW_WINDOW_ID", "--window-id", "0x1e00007"},
      {"FLOW_STUDY", "--study", "150"},
  };
  // The second row for --keys makes up for the missing row of --capture-frames, so the number of
  // rows equals the number of settings. A setting added to the table without a row here stops the
  // test at this point.
  ASSERT_EQ(std::size(cases),
            host::settings::AllSettings().size());  // --keys twice, --capture-frames below
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    std::vector<std::string> variables = c.with;
    // The variables a setting depends on go in first; --record-size, for one, is tried with
    // FLOW_RECORD set.
    variables.push_back(std::string(c.variable) + "=" + c.value);
    const host::settings::Settings by_variable = Effect(ReadBoth(variables, {}));
    // The value must change something against the same run without it. Otherwise the two
    // comparisons below would also hold for a setting that is ignored.
    EXPECT_NE(by_variable, Effect(ReadBoth(c.with, {})));
    // First the form with "=", then the option and its value as two arguments.
    EXPECT_EQ(Effect(ReadBoth(c.with, {std::string(c.option) + "=" + c.value})), by_variable);
    EXPECT_EQ(Effect(ReadBoth(c.with, {c.option, c.value})), by_variable);
  }
  EXPECT_EQ(ReadBoth({}, {"--video=terminal"}).NameOf("FLOW_VIDEO"), "--video");
  EXPECT_EQ(ReadBoth({"FLOW_VIDEO=terminal"}, {}).NameOf("FLOW_VIDEO"), "FLOW_VIDEO");
  // When both are given, the name is that of the one that took effect, so a message points at what
  // has to be changed.
  EXPECT_EQ(ReadBoth({"FLOW_VIDEO=terminal"}, {"--video=window"}).NameOf("FLOW_VIDEO"), "--video");
  // A setting that nobody gave goes by its variable's name.
  EXPECT_EQ(ReadBoth({}, {}).NameOf("FLOW_VIDEO"), "FLOW_VIDEO");
  // The path is kept without its leading "@".
  EXPECT_EQ(ReadBoth({}, {"--keys=@" + script}).keys_file, script);  // read by the plan
  const host::settings::Settings frames =
      ReadBoth({"FLOW_CAPTURE=/tmp", "FLOW_CAPTURE_FRAMES=4,2"}, {});
  // The one setting without a row above. The two forms are mixed on purpose here, "=" for one
  // option and a separate argument for the other.
  EXPECT_EQ(Effect(ReadBoth({}, {"--capture=/tmp", "--capture-frames", "4,2"})), Effect(frames));
  EXPECT_EQ(frames.capture_frames.numbers, (std::set<uint64_t>{2, 4}));
  // Without a value --fullscreen means yes, and an option after it is read as an option of its
  // own. A variable that says yes can still be undone with --fullscreen=no.
  EXPECT_TRUE(ReadBoth({}, {"--fullscreen"}).view.fullscreen);
  EXPECT_TRUE(ReadBoth({}, {"--fullscreen", "--scale=2"}).view.fullscreen);
  EXPECT_FALSE(ReadBoth({"FLOW_FULLSCREEN=yes"}, {"--fullscreen=no"}).view.fullscreen);
}

TEST(CommandLine, AsAScreensaverItTakesXScreenSaversSpellings) {
  // The single dash is only another spelling: the setting is recorded, and later named, as --root.
  const host::settings::Settings root = ReadBoth({}, {"-root"});
  EXPECT_TRUE(root.view.root);
  EXPECT_EQ(root.NameOf("FLOW_ROOT"), "--root");
  // 31457287 is the decimal form of 0x1e00007: 0x1e00000 is 31457280, and 7 more makes the number.
  // The hex prefix is taken in either case.
  EXPECT_EQ(ReadBoth({}, {"-window-id", "31457287"}).view.window_id, 0x1e00007u);
  EXPECT_EQ(ReadBoth({}, {"-window-id=0X1E00007"}).view.window_id, 0x1e00007u);
  // With -root and no bound given the default bound holds; a given one replaces it, and --loop is
  // not needed beside it.
  EXPECT_EQ(root.loop_bound_seconds, host::settings::DefaultLoopBoundSeconds);
  EXPECT_EQ(ReadBoth({}, {"-root", "--loop-bound=120"}).loop_bound_seconds, 120u);
  // XScreenSaver's settings run their preview so.
  EXPECT_EQ(ReadBoth({}, {"-root", "-window-id", "0x203153"}).view.window_id, 0x203153u);
  // An option that follows is never taken as the value of one before it.
  EXPECT_EQ(ReadBoth({}, {"-window-id", "7", "--look", "crt"}).view.look, host::backend::Look::Crt);
}

TEST(CommandLine, AnOptionBeatsItsVariableEvenABadOne) {
  // "abc" would be refused on its own, so a value that is overridden must be dropped before it is
  // checked.
  EXPECT_EQ(ReadBoth({"FLOW_SPEED=abc"}, {"--speed=35"}).speed, 35);
  EXPECT_EQ(ReadBoth({"FLOW_VIDEO=headless"}, {"--video=window"}).video, "window");
  EXPECT_EQ(ReadBoth({}, {"--scale=2", "--scale=5"}).view.scale, 5);  // the last one given
}

TEST(CommandLine, HelpAndVersionAnswerAloneWhateverFollows) {
  // An unknown option after -h does not turn the answer into an error, and an ordinary option
  // before --version does not keep it from being answered.
  const std::pair<std::vector<const char*>, host::settings::Request> cases[] = {
      {{"p", "--help"}, host::settings::Request::Help},
      {{"p", "-h", "--bogus"}, host::settings::Request::Help},
      {{"p", "--speed=35", "--version"}, host::settings::Request::Version},
      {{"p", "-V"}, host::settings::Request::Version},
      {{"p"}, host::settings::Request::Run},
  };
  for (const auto& [argv, request] : cases) {
    // These arrays have no closing nullptr, so the parser has to stop at the count it is given.
    EXPECT_EQ(host::settings::ReadCommandLine(static_cast<int>(argv.size()), argv.data()).request,
              request)
        << argv.back();
  }
}

TEST(CommandLine, AWrongOptionOrValueIsOneLineNamingItAndWhatWouldBeRight) {
  struct Case {
    std::vector<std::string> variables;
    std::vector<std::string> arguments;
    const char* says;
  };
  // An argument that begins like an option is not taken as a value, so "--keys -root" lacks one.
  // "-window-id" is reported as --window-id. "0x" has no digits, and 0x100000000 is 2^32, one more
  // than 32 bits hold. A bad variable is still refused when the options given concern another
  // setting.
  const Case cases[] = {
      {{}, {"--bogus"}, "--bogus is not an option; the options are --help, --version, --video,"},
      {{}, {"--bogus=1"}, "--bogus is not an option"},
      {{}, {"-x"}, "\"-x\" is not an option"},
      {{}, {"file.txt"}, "\"file.txt\" is not an option"},
      {{}, {"--speed"}, "--speed needs a value: --speed=FPS|max"},
      {{}, {"--speed=fast"}, "--speed must be a number of frames per second"},
      {{}, {"--speed", "--video=window"}, "--speed needs a value: --speed=FPS|max"},
      {{}, {"-window-id", "--look", "crt"}, "--window-id needs a value: --window-id=ID"},
      {{}, {"--keys", "-root"}, "--keys needs a value"},
      {{}, {"--fullscreen", "maybe"}, "--fullscreen must be yes, no, 1 or 0, not \"maybe\""},
      {{}, {"--fullscreen=maybe"}, "--fullscreen must be yes, no, 1 or 0"},
      {{}, {"--keys=5:Nokey"}, "--keys must be entries FRAME:KEYS"},
      {{"FLOW_SPEED=fast"}, {"--video=window"}, "FLOW_SPEED must be"},
      {{}, {"--window-id=0x"}, "--window-id must be an X window's number"},
      {{}, {"-window-id", "12z"}, "--window-id must be an X window's number"},
      {{}, {"--window-id=0"}, "--window-id must be an X window's number"},
      {{}, {"--window-id=0x100000000"}, "--window-id must be an X window's number"},
      {{}, {"--loop", "--loop-bound=0"}, "--loop-bound must be a number of seconds from 1 to"},
      {{}, {"--loop", "--loop-bound=2m"}, "or none, not \"2m\""},
      {{}, {"--study=0"}, "--study must be a frame from 1 to 999999999, not \"0\""},
      {{"FLOW_STUDY=next"}, {}, "FLOW_STUDY must be a frame from 1 to"},
  };
  for (const Case& c : cases) {
    const std::string line = ErrorOf(c.variables, c.arguments);
    // The text may stand anywhere in the message, which lets a row quote only its end, as the one
    // for "2m" does.
    EXPECT_NE(line.find(c.says), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  }
}

TEST(Settings, WordsAreReadInAnyCaseAndAnEmptyVariableIsUnset) {
  const host::settings::Settings s =
      Read({"FLOW_VIDEO=HeadLess", "FLOW_SPEED=MAX", "FLOW_KEYS=5:esc", "FLOW_CAPTURE=/tmp",
            "FLOW_CAPTURE_FRAMES=3,LAST", "FLOW_FULLSCREEN=Yes", "FLOW_ASPECT=SQUARE"});
  EXPECT_EQ(s.video, "HeadLess");  // the plan finds its back end, whatever its case
  // speed tests false for "max", so speed_given is what tells that a speed was asked for.
  EXPECT_TRUE(s.speed_given);
  EXPECT_FALSE(s.speed);
  // Compared with the same script in its usual spelling, so "esc" and "Esc" must give equal
  // events.
  EXPECT_EQ(s.keys, Read({"FLOW_KEYS=5:Esc"}).keys);
  EXPECT_TRUE(s.capture_frames.last);
  EXPECT_TRUE(s.view.fullscreen);
  EXPECT_EQ(s.view.aspect, host::backend::Aspect::Square);
  // Effect is not applied here: an empty variable must leave no trace, not even its name among
  // those given.
  EXPECT_EQ(Read({"FLOW_VIDEO=", "FLOW_SPEED=", "FLOW_CAPTURE=", "FLOW_CAPTURE_FRAMES=",
                  "FLOW_SCALE=", "FLOW_RECORD="}),
            host::settings::Settings{});
  EXPECT_EQ(ReadBoth({"FLOW_SPEED=35"}, {}).speed, 35);
  // The later, empty value takes back the 35 before it; it is not skipped in favour of the earlier
  // one.
  EXPECT_FALSE(ReadBoth({"FLOW_SPEED=35", "FLOW_SPEED="}, {}).speed_given);
}

}  // namespace
