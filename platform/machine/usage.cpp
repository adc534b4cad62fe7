/*
 * Builds the help and version texts as whole strings and prints nothing itself. Options, back
 * ends, recording formats and study keys are read from the tables that define them, so a row added
 * there shows up here; the exit codes have their table in this file. Options and exit codes that
 * concern DOS memory are left out for a program that does not use it. Wrapped lays out the longer
 * meanings, while the paragraphs written out in UsageText carry their own line breaks.
 */
#include "platform/machine/private/usage.h"

#include <algorithm>
#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/exit_codes.h"
#include "platform/base/text.h"
#include "platform/machine/backend_table.h"
#include "platform/machine/study.h"
#include "platform/outputs/library_versions.h"
#include "platform/outputs/recording_formats.h"
#include "platform/pc/runtime.h"
#include "platform/settings/settings.h"

namespace host::machine {

namespace {

constexpr std::size_t UsageWidth = 80;
constexpr std::string_view MeaningIndent = "      ";

// `text` in lines that fit the usage's width, each after the indent.
std::string Wrapped(std::string_view text) {
  // Fills each line with as many words as fit. The indent counts toward the width, which leaves 74
  // columns for words; a longer word is not split but stands on a line of its own and runs over.
  // Text without words gives just a line end.
  std::string lines;
  std::size_t line_length = 0;
  for (std::string_view word : base::SplitWords(text)) {
    // The 1 is the space before the word: after 70 columns a word of 9 still fits, one of 10
    // starts a new line. An empty line takes its word whatever the length, so no blank line comes
    // before a long one.
    if (line_length > 0 && line_length + 1 + word.size() > UsageWidth) {
      lines += "\n";
      line_length = 0;
    }
    if (line_length == 0) {
      lines += MeaningIndent;
      line_length = MeaningIndent.size();
    } else {
      lines += ' ';
      ++line_length;
    }
    lines += word;
    line_length += word.size();
  }
  return lines + "\n";
}

// Every exit code, the one table of them that --help lists.
struct ExitCode {
  std::string codes;
  std::string_view meaning;
  bool dos_memory_only = false;  // only a program that takes memory from DOS ends with it
};

// The code of a process that `signal_number` ended, as a shell gives it.
std::string EndedBy(int signal_number) {
  // SIGINT is 2, so Ctrl+C gives 130.
  return std::to_string(128 + signal_number);
}

const std::vector<ExitCode>& ExitCodes() {
  // Built on the first call and kept for the rest of the run, so the reference stays valid. The
  // meanings are views of string literals, which last as long.
  static const std::vector<ExitCode> codes = {
      {.codes = "0", .meaning = "the program ended"},
      {.codes = std::to_string(base::ExitNoWindow),
       .meaning = "no window could be opened, or the display went away"},
      {.codes = std::to_string(base::ExitBadSetting), .meaning = "an option or a setting is wrong"},
      {.codes = std::to_string(base::ExitScriptOutOfKeys),
       .meaning = "headless, the key script has no more and the program waits for a key, is held "
                  "by Pause or runs on"},
      {.codes = std::to_string(base::ExitOutputFailed),
       .meaning = "a capture, the recording, the frame hashes or the report could not be written"},
      {.codes = std::to_string(pc::runtime::HeapOverflowError),
       .meaning = "its run-time ran out of DOS memory (--memory)",
       .dos_memory_only = true},
      {.codes = EndedBy(SIGHUP) + ", " + EndedBy(SIGINT) + ", " + EndedBy(SIGTERM),
       .meaning = "a second SIGHUP, Ctrl+C (SIGINT) or SIGTERM ended the run at once"},
  };
  return codes;
}

// One row of a table of the usage: its name, then what it is said to be beside it.
std::string Listed(std::string_view name, std::string_view meaning) {
  constexpr std::size_t NameWidth = 12;
  std::string line = "  " + std::string(name);
  // The width includes the two spaces in front, so names of up to 9 characters line up. A longer
  // one still gets a space after it: 10 characters make 12 with the indent, and the line grows to
  // 13.
  line.resize(std::max(line.size() + 1, NameWidth), ' ');
  return line + std::string(meaning) + "\n";
}

// "  2    what it means", or the codes on a line of their own when they are wider than the column,
// the meaning wrapped under them.
std::string ExitCodeRow(const ExitCode& exit) {
  std::string line = "  " + std::string(exit.codes) + " ";
  // Two spaces, the codes and one space fit the 6 columns when the codes have at most 3
  // characters; "129, 130, 143" goes on a line of its own.
  if (line.size() <= MeaningIndent.size()) {
    line.resize(MeaningIndent.size(), ' ');
    // The codes take the place of the first line's indent, and being just as wide they leave the
    // wrapping right. The meaning needs at least one word, as substr throws when it starts past
    // the end.
    return line + Wrapped(exit.meaning).substr(MeaningIndent.size());
  }
  return "  " + std::string(exit.codes) + "\n" + Wrapped(exit.meaning);
}

}  // namespace

std::string UsageText(const pc::Program& program) {
  const std::string name = program.name;
  std::string text =
      "Usage: " + name + " [OPTION]...\n" + program.summary +
      "\nWritten as for a PC with a VGA card under DOS, it runs on a stand-in PC.\n\n";
  text += "Options, each also a variable of the environment, which the option beats:\n";
  // FLOW_VIDEO's words are the table's names, which the settings are given only when they read.
  std::string video_values = "auto";
  for (const BackendRow& row : Backends())
    video_values += "|" + std::string(row.name);
  for (const settings::SettingInfo& setting : settings::AllSettings()) {
    if (setting.dos_memory_only && !program.uses_dos_memory)
      continue;
    // The back end names are joined to "auto" above, so a row added to the table is offered here
    // too.
    const std::string values =
        setting.variable == "FLOW_VIDEO" ? video_values : std::string(setting.values);
    // Values that open with a bracket follow the option directly, as in --name[=N]; others get the
    // equals sign, as in --name=N.
    text += "  " + std::string(setting.option) + (values.starts_with("[") ? "" : "=") + values +
            "  (" + std::string(setting.variable) + ")\n" + Wrapped(setting.meaning);
  }
  text += "  -h, --help\n      show this and exit\n";
  text += "  -V, --version\n      show the version, and the libraries', and exit\n";
  text += "\nBack ends (--video), and what each needs:\n";
  for (const BackendRow& row : Backends())
    text += Listed(row.name, std::string(row.needs) + (row.is.automatic ? "; auto tries it" : ""));
  // A build without recording formats shows no heading for them.
  if (!outputs::RecordingFormats().empty()) {
    text += "\nRecording formats (--record), by the file's ending:\n";
    for (const outputs::RecordingFormat& format : outputs::RecordingFormats())
      text += Listed(format.ending, format.kind);
  }
  // The line breaks are fixed, but the program's ending is put into the first line: the words
  // around it take 56 columns, so an ending of up to 24 characters keeps it within 80.
  text += "\nKeys: " + std::string(program.ending) +
          ". In a window, Alt+Enter or F11 switch full screen\n"
          "and F12 saves a capture. Closing the window, or Ctrl+C, sends Esc; a second\n"
          "Ctrl+C ends the run at once.\n";
  text +=
      "\nStudy mode (F2 or --study, in a window or the terminal) holds the program at a\n"
      "frame, which F12's capture is named by; no key reaches the program there:\n";
  for (const StudyKeyHelp& key : StudyKeys)
    text += "  " + std::string(key.keys) + "\n" + Wrapped(key.does);
  text += "\nExit status:\n";
  for (const ExitCode& exit : ExitCodes()) {
    if (!exit.dos_memory_only || program.uses_dos_memory)
      text += ExitCodeRow(exit);
  }
  text +=
      "\nExamples:\n"
      "  " +
      name +
      "\n      in a window, or in the terminal where there is no display\n"
      "  " +
      name +
      " --video=window --fullscreen\n      in a window that fills the screen\n"
      "  " +
      name +
      " --video=terminal --speed=35\n      in the terminal, at half speed\n"
      "  " +
      name +
      " --video=headless --keys=300:Esc --capture=. --capture-frames=150\n"
      "      nothing shown: 300 frames, and frame 150 written as " +
      name + "-150.png\n";
  return text;
}

// Gives two lines: the name and version, then the libraries of the back ends and of the outputs.
std::string VersionText(const pc::Program& program) {
  return std::string(program.name) + " " + FLOW_VERSION + "\n" + BackendLibraryVersions() + ", " +
         outputs::OutputLibraryVersions() + "\n";
}

}  // namespace host::machine
