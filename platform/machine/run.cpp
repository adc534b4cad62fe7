#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/machine/backend_table.h"
#include "platform/machine/machine.h"
#include "platform/machine/plan.h"
#include "platform/machine/private/stop_signals.h"
#include "platform/machine/private/usage.h"
#include "platform/modules/module.h"
#include "platform/pc/pc.h"
#include "platform/settings/command_line.h"
#include "platform/settings/page_query.h"
#include "platform/settings/settings.h"

namespace host::machine {

namespace {

#ifdef __EMSCRIPTEN__

// The page gives its address's query as the one argument.
std::vector<settings::NamedValue> AllValues(const pc::Program& program, int argc,
                                            const char* const* argv) {
  return settings::PageQueryValues(argc > 1 ? argv[1] : "", program.name);
}

// The page's help is beside the picture, and it has no --help.
constexpr const char* SeeHelp = "";

#else

// The usage or the version on standard output, and exit.
[[noreturn]] void Answer(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    TheMachine().Fatal(base::ExitOutputFailed, "cannot write to standard output");
  TheMachine().Exit(0);
}

// The environment's variables, then the options, which therefore win.
std::vector<settings::NamedValue> AllValues(const pc::Program& program, int argc,
                                            const char* const* argv) {
  const settings::CommandLine line = settings::ReadCommandLine(argc, argv);
  if (line.request == settings::Request::Help)
    Answer(UsageText(program));
  if (line.request == settings::Request::Version)
    Answer(VersionText(program));
  std::vector<settings::NamedValue> values = settings::EnvironmentValues(environ);
  values.insert(values.end(), line.options.begin(), line.options.end());
  return values;
}

constexpr const char* SeeHelp = "; see --help";

#endif

[[noreturn]] void RunProgram(const pc::Program& program, int argc, const char* const* argv) {
  // A closed pipe or a file size limit makes the write fail, which is said, rather than ending
  // the process with no word.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  Machine& machine = TheMachine();
  machine.Name(program);
  Plan plan;
  try {
    plan = PlanRun(settings::ReadSettings(AllValues(program, argc, argv)), program, Backends());
  } catch (const settings::SettingError& error) {
    machine.Fatal(base::ExitBadSetting, error.what() + std::string(SeeHelp));
  } catch (const std::runtime_error& error) {
    machine.Fatal(base::ExitOutputFailed, error.what());
  }
  InstallStopSignals();  // before a back end takes the terminal, which they give back
  OpenedBackend backend;
  try {
    backend = OpenBackend(plan, program.name, machine.Events());
  } catch (const backend::BackendUnavailable& error) {
    machine.Fatal(base::ExitNoWindow, error.what());
  } catch (const modules::ModuleRefused& error) {
    machine.Fatal(base::ExitNoWindow, error.what());
  }
  machine.Start(program, plan, std::move(backend));
  machine.Run(program);
}

}  // namespace

}  // namespace host::machine

// The programs' loader is the machine's.
void pc::Run(const Program& program, int argc, const char* const* argv) {
  host::machine::RunProgram(program, argc, argv);
}
