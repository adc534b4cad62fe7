// Any environment text and command line: the settings either read or end in a SettingError.
// Lines that start with '-' are arguments, the others variables.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/settings/command_line.h"
#include "platform/settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Cuts the text at each newline; what follows the last one, even if empty, is added after the
  // loop.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  lines.push_back(text.substr(start));
  std::vector<const char*> environment;
  // The first argument stands for the program's name, as in main.
  std::vector<const char*> argv = {"fuzz"};
  // The pointers refer to the strings in lines, which must not grow or change from here on.
  for (const std::string& line : lines) {
    (line.starts_with("-") ? argv : environment).push_back(line.c_str());
  }
  // The environment ends with a null pointer, as the system's own does.
  environment.push_back(nullptr);
  try {
    const host::settings::CommandLine command_line =
        host::settings::ReadCommandLine(static_cast<int>(argv.size()), argv.data());
    std::vector<host::settings::NamedValue> values =
        host::settings::EnvironmentValues(environment.data());
    // Options from the command line go after the variables in the one list that ReadSettings gets.
    values.insert(values.end(), command_line.options.begin(), command_line.options.end());
    host::settings::ReadSettings(values);
  } catch (const host::settings::SettingError&) {
  }
  return 0;
}
