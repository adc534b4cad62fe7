// The files a run will write, checked before the program starts, so that one that cannot be
// written is said at once rather than after a whole run.
#pragma once

#include <string_view>

#include "platform/settings/settings.h"

namespace host::outputs {

// What the messages call each output: the variable or the option it was given by.
struct OutputNames {
  std::string_view capture = "FLOW_CAPTURE";
  std::string_view record = "FLOW_RECORD";
  std::string_view report = "FLOW_REPORT";
};

// FLOW_RECORD must end in the ending of a recording format. Each of FLOW_RECORD and FLOW_REPORT
// must be a regular file that can be created or replaced in a folder that can be written (not a
// named pipe, a device, a folder or a link loop), and so must whatever the names of the captures
// asked for already hold; no two outputs may be the same file, captures included. Throws
// SettingError with the one line, or std::runtime_error when the process has no file descriptor
// left to look with.
void CheckOutputPaths(const settings::Settings& settings, std::string_view program,
                      const OutputNames& names);

}  // namespace host::outputs
