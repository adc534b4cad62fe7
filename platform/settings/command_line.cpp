#include "platform/settings/command_line.h"

#include <string>
#include <string_view>

#include "platform/base/quoted.h"

namespace host::settings {

namespace {

// XScreenSaver's spellings of two options, with one dash, as it writes each hack's line.
bool IsXScreenSaverSpelling(std::string_view argument) {
  return argument == "-root" || argument == "-window-id" || argument.starts_with("-window-id=");
}

// An argument the line reads as an option or a request, never as the value of the one before.
bool IsOption(std::string_view argument) {
  return argument.starts_with("--") || argument == "-h" || argument == "-V" ||
         IsXScreenSaverSpelling(argument);
}

}  // namespace

CommandLine ReadCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    const std::string_view given(argv[i]);
    // Appended to "-" rather than inserted: GCC 12 warns (-Wrestrict) of an overlap in that
    // insert that cannot happen.
    const std::string spelled =
        IsXScreenSaverSpelling(given) ? std::string("-").append(given) : std::string(given);
    const std::string_view argument(spelled);
    if (argument == "--help" || argument == "-h") {
      return {Request::Help, {}};
    }
    if (argument == "--version" || argument == "-V") {
      return {Request::Version, {}};
    }
    for (const std::string_view request : {"--help=", "--version="}) {
      if (argument.starts_with(request)) {
        throw SettingError(std::string(request.substr(0, request.size() - 1)) +
                           " takes no value, not " + base::Quoted(argument.substr(request.size())));
      }
    }
    if (!argument.starts_with("--")) {
      throw SettingError(base::Quoted(argument) +
                         " is not an option; the program takes options only, such as "
                         "--video=window");
    }
    const auto equals = argument.find('=');
    const std::string_view option = argument.substr(0, equals);
    const SettingInfo* setting = &SettingNamed(option);
    const bool next_is_value = i + 1 < argc && !IsOption(argv[i + 1]) &&
                               (setting->bare_value.empty() || argv[i + 1][0] != '-');
    if (equals != std::string_view::npos) {
      line.options.push_back({std::string(option), std::string(argument.substr(equals + 1))});
    } else if (next_is_value) {
      line.options.push_back({std::string(option), argv[++i]});
    } else if (!setting->bare_value.empty()) {
      line.options.push_back({std::string(option), std::string(setting->bare_value)});
    } else {
      throw SettingError(std::string(option) + " needs a value: " + std::string(option) + "=" +
                         std::string(setting->values));
    }
  }
  return line;
}

}  // namespace host::settings
