// The plan of a run: each setting refused where it cannot act, by the name it was given, and the
// outputs' places checked before anything runs.
#include "platform/machine/plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/settings/command_line.h"
#include "run_program.h"

namespace {

// Neither program here is ever entered, only planned for, so a null entry and an empty state are
// enough. Flow32 leaves `uses_dos_memory` out, which is what gets --memory and FLOW_MEMORY refused
// for it.
const pc::Program Flow32{.name = "flow32",
                         .summary = "",
                         .ending = "",
                         .interrupts = pc::InterruptsAtEntry::Disabled,
                         .entry = nullptr,
                         .state = {}};
// The default program of both helpers below. Its `uses_dos_memory` is what lets FLOW_MEMORY=1000
// be accepted.
const pc::Program Flow16{.name = "flow16",
                         .summary = "",
                         .ending = "",
                         .interrupts = pc::InterruptsAtEntry::Enabled,
                         .entry = nullptr,
                         .state = {},
                         .uses_dos_memory = true};

// The plan of `variables` followed by the command line `arguments`, as the programs make it.
host::machine::Plan PlanOf(const std::vector<std::string>& variables,
                           const std::vector<std::string>& arguments,
                           const pc::Program& program = Flow16) {
  // The program's name takes the place of argv[0], as in a real main, so the arguments start at
  // the second element.
  std::vector<const char*> argv = {program.name};
  // Taken by reference because argv keeps the pointer: it must point into the caller's string,
  // which outlives the reading below, and not into a copy that ends with each turn of the loop.
  for (const std::string& argument : arguments)
    argv.push_back(argument.c_str());
  std::vector<host::settings::NamedValue> values;
  for (const std::string& variable : variables) {
    // Splits at the first '=', so a value may hold another one. "FLOW_VIDEO=headless" gives the
    // name FLOW_VIDEO and the value headless. Each string needs its '=': without one, both the
    // name and the value would be the whole string.
    const auto equals = variable.find('=');
    values.push_back({variable.substr(0, equals), variable.substr(equals + 1)});
  }
  const host::settings::CommandLine line =
      host::settings::ReadCommandLine(static_cast<int>(argv.size()), argv.data());
  // Variables and options end up in one list, each under the name it was given, which is how a
  // refusal can say --scale in one case and FLOW_SCALING in another.
  values.insert(values.end(), line.options.begin(), line.options.end());
  return host::machine::PlanRun(host::settings::ReadSettings(values), program,
                                host::machine::Backends());
}

// Makes the plan only to see whether it is refused, and returns the refusal's text or "accepted".
// A SettingError counts the same whether the command line, the settings or the plan raised it; an
// exception of another type passes through and fails the test.
std::string RefusalOf(const std::vector<std::string>& variables,
                      const std::vector<std::string>& arguments,
                      const pc::Program& program = Flow16) {
  try {
    PlanOf(variables, arguments, program);
  } catch (const host::settings::SettingError& error) {
    return error.what();
  }
  return "accepted";
}

TEST(Plan, EachSettingIsRefusedWhereItCannotActByTheNameItWasGiven) {
  struct Case {
    std::vector<std::string> variables;
    std::vector<std::string> arguments;
    const pc::Program& program;
    std::string says;  // the whole line
  };
  // Without a key script a headless run is itself refused, and that could stand in for the refusal
  // a case is about.
  const std::string headless = "FLOW_KEYS=9:Esc";  // what a headless run needs to end
  // Some cases mix the two sources on purpose: with FLOW_COLORS=16 and --video=window, the line
  // must name the first as a variable and the second as an option. The last two cases are values
  // FLOW_VIDEO and --video do not take, the empty one included.
  const Case cases[] = {
      {{"FLOW_VIDEO=headless", headless, "FLOW_LOOK=crt"},
       {},
       Flow16,
       "FLOW_LOOK acts on a picture scaled to the host's pixels, which FLOW_VIDEO=headless does "
       "not show; leave it out"},
      {{headless},
       {"--video=headless", "--scale=3"},
       Flow16,
       "--scale acts on a window of its own, which --video=headless does not show; leave it out"},
      {{headless, "FLOW_VIDEO=headless", "FLOW_FULLSCREEN=yes"},
       {},
       Flow16,
       "FLOW_FULLSCREEN acts on a window of its own, which FLOW_VIDEO=headless does not show; "
       "leave it out"},
      {{"FLOW_VIDEO=terminal"},
       {"--fullscreen"},
       Flow16,
       "--fullscreen acts on a window of its own, which FLOW_VIDEO=terminal does not show; leave "
       "it out"},
      {{headless, "FLOW_VIDEO=headless"},
       {"--aspect", "square"},
       Flow16,
       "--aspect acts on a picture, which FLOW_VIDEO=headless does not show; leave it out"},
      {{"FLOW_VIDEO=terminal", "FLOW_SCALING=fit"},
       {},
       Flow16,
       "FLOW_SCALING acts on a picture scaled to the host's pixels, which FLOW_VIDEO=terminal "
       "does not show; leave it out"},
      {{"FLOW_COLORS=16"},
       {"--video=window"},
       Flow16,
       "FLOW_COLORS acts on character cells in the terminal's colours, which --video=window does "
       "not show; leave it out"},
      {{headless, "FLOW_VIDEO=headless", "FLOW_COLORS=256"},
       {},
       Flow16,
       "FLOW_COLORS acts on character cells in the terminal's colours, which FLOW_VIDEO=headless "
       "does not show; leave it out"},
      {{},
       {"--memory=1000"},
       Flow32,
       "--memory cannot act in flow32, which takes no memory from DOS; leave it out"},
      {{"FLOW_MEMORY=1000"},
       {},
       Flow32,
       "FLOW_MEMORY cannot act in flow32, which takes no memory from DOS; leave it out"},
      {{}, {"--video="}, Flow16, "--video must be auto, window, terminal or headless, not \"\""},
      {{"FLOW_VIDEO=tv"},
       {},
       Flow16,
       "FLOW_VIDEO must be auto, window, terminal or headless, not \"tv\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RefusalOf(c.variables, c.arguments, c.program), c.says);
}

TEST(Plan, ASettingActsWhereTheBackEndShowsWhatItNeeds) {
  const std::vector<std::vector<std::string>> accepted = {
      {"FLOW_VIDEO=window", "FLOW_LOOK=crt", "FLOW_SCALE=3", "FLOW_FULLSCREEN=yes",
       "FLOW_ASPECT=square", "FLOW_SCALING=fit"},
      {"FLOW_VIDEO=terminal", "FLOW_COLORS=16", "FLOW_ASPECT=square"},
      // Auto: whichever back end opens, one of those it tries shows it.
      {"FLOW_LOOK=crt", "FLOW_COLORS=16", "FLOW_SCALE=2"},
      {"FLOW_MEMORY=1000"},
  };
  // The first variable labels a failure, so no list here may be empty.
  for (const std::vector<std::string>& variables : accepted)
    EXPECT_EQ(RefusalOf(variables, {}), "accepted") << variables.front();
  // The value is matched whatever its case: "HeadLess" finds the back end named "headless".
  EXPECT_EQ(PlanOf({"FLOW_VIDEO=HeadLess", "FLOW_KEYS=5:Esc"}, {}).backend->name, "headless");
  // With no video setting the plan leaves its back end null, so code that uses a plan must check
  // before it reads the name.
  EXPECT_EQ(PlanOf({}, {}).backend, nullptr);  // auto
}

TEST(Plan, SettingsThatWouldDoNothingOrNeverEndAreRefused) {
  struct Case {
    std::vector<std::string> variables;
    std::vector<std::string> arguments;
    // Only a part of the line, unlike the whole lines compared above.
    const char* says;
  };
  // An empty --keys= counts as no script at all. -root is given with one dash, but the refusal
  // names it --root.
  const Case cases[] = {
      {{"FLOW_CAPTURE_FRAMES=5"}, {}, "FLOW_CAPTURE_FRAMES chooses frames to capture but"},
      {{}, {"--capture-frames=5"}, "--capture-frames chooses frames to capture but nothing"},
      {{}, {"--record-size=1600x1200"}, "--record-size sizes a recording but nothing is recorded"},
      {{"FLOW_RECORD_SIZE=native"}, {}, "FLOW_RECORD_SIZE sizes a recording but nothing is"},
      {{"FLOW_VIDEO=headless"}, {}, "a headless run has no keys but a key script's"},
      {{}, {"--video=headless", "--keys="}, "give one such as --keys=100:Esc"},
      {{},
       {"-root", "--video=terminal"},
       "--root draws into an X window, so it cannot go with --video=terminal"},
      {{"FLOW_LOOP=no"}, {"-root"}, "cannot go with FLOW_LOOP=no"},
      {{}, {"--loop-bound=60"}, "--loop-bound bounds a cycle of --loop, which is off; give"},
      {{},
       {"--study", "--video=headless", "--keys=9:Esc"},
       "--study holds the program for a person to step through with keys, which a headless run "
       "does not read"},
      {{"FLOW_STUDY=5"}, {"-root"}, "FLOW_STUDY holds the program for a person to step through"},
  };
  for (const Case& c : cases) {
    const std::string line = RefusalOf(c.variables, c.arguments);
    // "accepted" holds none of these parts, so a plan that is wrongly let through fails here too.
    EXPECT_NE(line.find(c.says), std::string::npos) << line;
  }
}

TEST(Plan, AsAScreensaverItDrawsIntoTheWindowAgainAndAgain) {
  // -root alone turns the loop on and picks the window, where a plan without settings has no back
  // end chosen.
  const host::machine::Plan root = PlanOf({}, {"-root"});
  EXPECT_TRUE(root.settings.loop);
  EXPECT_EQ(root.backend->name, "window");
  // The screen filled, unless whole rows are asked for.
  EXPECT_EQ(root.settings.view.scaling, host::backend::Scaling::Fit);
  EXPECT_EQ(PlanOf({}, {"-root", "--scaling", "integer"}).settings.view.scaling,
            host::backend::Scaling::Integer);
  // A window given by its number loops just as -root does.
  EXPECT_TRUE(PlanOf({}, {"--window-id=7", "--video=window"}).settings.loop);
  // The bound is accepted without --loop because -root has already turned the loop on; by itself,
  // --loop-bound=60 is refused in the test above.
  EXPECT_TRUE(PlanOf({}, {"-root", "--loop-bound=120"}).settings.loop);
}

TEST(Plan, OutputsMustBeWritableWhereTheyAreGiven) {
  const std::string dir = flowtest::MakeTempDir();
  struct Case {
    std::string variable;
    std::string says;
  };
  // Two ways to fail for each setting: a folder that does not exist, and a path of the wrong kind,
  // a file where a folder is needed or a folder where a file is.
  const Case cases[] = {
      {"FLOW_CAPTURE=/no/such/folder",
       "FLOW_CAPTURE must be an existing folder that can be written, not \"/no/such/folder\""},
      {"FLOW_CAPTURE=/proc/self/status",
       "FLOW_CAPTURE must be an existing folder that can be written, not \"/proc/self/status\""},
      {"FLOW_REPORT=/no/such/folder/r.json",
       "FLOW_REPORT must be a file path in an existing folder that can be written, not "
       "\"/no/such/folder/r.json\""},
      {"FLOW_REPORT=" + dir,
       "FLOW_REPORT must be a file path in an existing folder that can be written, not \"" + dir +
           "\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RefusalOf({c.variable}, {}), c.says);
  // An empty folder name is refused rather than taken as no capture asked for.
  EXPECT_EQ(RefusalOf({}, {"--capture="}),
            "--capture must be an existing folder that can be written, not \"\"");
  const host::machine::Plan plan =
      PlanOf({"FLOW_CAPTURE=" + dir, "FLOW_REPORT=" + dir + "/r.json"}, {});
  // Stops the test if there is no report, since the next line reads through it.
  ASSERT_TRUE(plan.outputs.report);
  // The name is kept without its folder.
  EXPECT_EQ(plan.outputs.report->name, "r.json");
  EXPECT_EQ(plan.outputs.captures, plan.outputs.snapshots);  // opened once
  EXPECT_FALSE(plan.outputs.record);
}

}  // namespace
