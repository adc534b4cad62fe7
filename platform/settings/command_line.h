// The command line: the settings as long options, and the requests for the usage and version.
#pragma once

#include <vector>

#include "platform/settings/settings.h"

namespace host::settings {

enum class Request { Run, Help, Version };

struct CommandLine {
  Request request = Request::Run;
  std::vector<NamedValue> options;  // named by their options, in the order given
};

// argv[1] onwards: --help or -h, --version or -V, and each setting's option as --name=value or
// --name value; an option that has a bare value, such as --fullscreen, stands alone when no
// value follows it, and an option is never the value of the one before it. The first --help or
// --version answers alone. An unknown option, an argument that is not an option or a missing value
// throws a SettingError; values are checked by ReadSettings.
CommandLine ReadCommandLine(int argc, const char* const* argv);

}  // namespace host::settings
