#include "platform/machine/usage.h"

#include <algorithm>

#include "platform/machine/backend_choice.h"
#include "platform/outputs/library_versions.h"
#include "platform/settings/settings.h"

namespace pc {

namespace {

std::string OptionColumn(const SettingInfo& setting) {
  std::string column(setting.option);
  column += setting.values.starts_with("[") ? "" : "=";
  column += setting.values;
  return column;
}

}  // namespace

std::string UsageText(const Program& program) {
  const std::string name = program.name;
  std::string text = "Usage: " + name + " [OPTION]...\n" + name + ": " + program.summary +
                     ", on a stand-in PC with a VGA card; " + program.ending + ".\n\n";
  text += "Options (each also a variable of the environment; an option beats its variable):\n";
  std::size_t width = 0;
  for (const SettingInfo& setting : AllSettings())
    width = std::max(width, OptionColumn(setting).size());
  for (const SettingInfo& setting : AllSettings()) {
    const std::string column = OptionColumn(setting);
    text += "  " + column + std::string(width - column.size() + 2, ' ') +
            std::string(setting.meaning) + " (" + std::string(setting.variable) + ")\n";
  }
  text += "  -h, --help" + std::string(width - 8, ' ') + "show this and exit\n";
  text += "  -V, --version" + std::string(width - 11, ' ') +
          "show the version and the libraries' and exit\n";
  text += "\nKeys: " + std::string(program.ending) +
          ". In a window, Alt+Enter or F11 switch full screen, F12 saves a capture;\n"
          "closing the window or Ctrl+C sends Esc, a second Ctrl+C ends the run at once.\n"
          "\nExit status: 0 the program ended; 1 no window could be opened; 2 a bad option or\n"
          "setting; 3 headless, the program waits for a key the key script does not have; 4 a\n"
          "capture, recording or report could not be written; 203 flow16's run-time ran out of\n"
          "memory.\n"
          "\nExamples:\n"
          "  " +
          name +
          "                                  in a window, or the terminal without one\n"
          "  " +
          name +
          " --video=terminal --speed=35      in the terminal, at half speed\n"
          "  " +
          name +
          " --video=headless --keys=300:Esc --capture=. --capture-frames=150\n"
          "                                          headless: 300 frames, frame 150 as a PNG\n";
  return text;
}

std::string VersionText(const Program& program) {
  return std::string(program.name) + " " + FLOW_VERSION + "\n" + BackendLibraryVersions() + ", " +
         OutputLibraryVersions() + "\n";
}

}  // namespace pc
