/*
 * Renders the settings table as roff and Markdown text and splices it into existing documents.
 * MadeParts pairs each rendered text with its file and its two marker lines; WithPart then swaps
 * in one part at a time. A manual page has two parts, so the result of the first call has to be
 * the input of the second, or one of them is lost.
 */
#include "docs/settings_docs.h"

#include <stdexcept>

#include "flow16/flow16.h"
#include "flow32/flow32.h"
#include "platform/settings/settings.h"

namespace docs {

namespace {

using host::settings::AllSettings;
using host::settings::SettingInfo;

// The programs with manual pages.
const pc::Program* const ManualPages[] = {&flow32::Flow32Program, &flow16::Flow16Program};

constexpr std::string_view RoffBegin = ".\\\" begin: made from the settings table (settings.cpp)";
constexpr std::string_view RoffEnd = ".\\\" end: made from the settings table";
constexpr std::string_view MarkdownBegin =
    "<!-- begin: made from the settings table (platform/settings/settings.cpp) -->";
constexpr std::string_view MarkdownEnd = "<!-- end: made from the settings table -->";

// The search resumes after the inserted text, so a replacement that itself contains `from`, as an
// escaped hyphen contains a hyphen, is not replaced again. `from` must not be empty, or the loop
// would not end.
std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// As roff wants an option written: every hyphen a minus sign.
std::string Roff(std::string_view text) {
  return Replaced(std::string(text), "-", "\\-");
}

std::string Environment(const pc::Program& program) {
  std::string text;
  for (const SettingInfo& setting : AllSettings()) {
    if (setting.dos_memory_only && !program.uses_dos_memory)
      continue;
    // The table's manual text goes in as it stands, without Roff's escaping; only the {program}
    // placeholder is filled in.
    text += ".TP\n" + Replaced(std::string(setting.manual), "{program}", program.name) + "\n";
  }
  return text;
}

// "--fullscreen alone means --fullscreen=yes, --loop alone --loop=yes."
std::string BareOptions() {
  std::vector<const SettingInfo*> bare;
  for (const SettingInfo& setting : AllSettings()) {
    if (!setting.bare_value.empty())
      bare.push_back(&setting);
  }
  std::string text;
  for (std::size_t i = 0; i < bare.size(); ++i) {
    const std::string option = Roff(bare[i]->option);
    // The space before the comma or full stop makes it a second argument of .BR, which sets it in
    // roman after the bold option.
    text += ".B " + option + "\n" + (i == 0 ? "alone means\n" : "alone\n") + ".BR " + option + "=" +
            std::string(bare[i]->bare_value) + (i + 1 == bare.size() ? " .\n" : " ,\n");
  }
  return text;
}

std::string ReadmeTable() {
  std::string text = "| option | variable | values | default |\n| --- | --- | --- | --- |\n";
  for (const SettingInfo& setting : AllSettings()) {
    text += "| `" + std::string(setting.option) + "` | `" + std::string(setting.variable) + "` | " +
            std::string(setting.readme_values) + " | " + std::string(setting.readme_default) +
            " |\n";
  }
  return text;
}

}  // namespace

std::vector<MadePart> MadeParts() {
  std::vector<MadePart> parts;
  for (const pc::Program* program : ManualPages) {
    const std::string file = "docs/" + std::string(program->name) + ".6";
    // The suffixes tell the page's two begin markers apart; WithPart throws on a begin marker
    // found twice.
    parts.push_back(
        {file, std::string(RoffBegin) + ": options alone", std::string(RoffEnd), BareOptions()});
    parts.push_back({file, std::string(RoffBegin) + ": variables", std::string(RoffEnd),
                     Environment(*program)});
  }
  parts.push_back(
      {"README.md", std::string(MarkdownBegin), std::string(MarkdownEnd), ReadmeTable()});
  return parts;
}

std::string WithPart(const std::string& document, const MadePart& part) {
  const std::string begin = part.begin + "\n";
  const std::string end = part.end + "\n";
  const auto from = document.find(begin);
  // Searching from past the begin marker finds this part's own end, since both parts of a manual
  // page close with the same marker.
  const auto to = from == std::string::npos ? from : document.find(end, from + begin.size());
  if (from == std::string::npos || to == std::string::npos ||
      document.find(begin, from + 1) != std::string::npos) {
    throw std::runtime_error(part.file + " must hold the line \"" + part.begin +
                             "\" once, and after it \"" + part.end + "\"");
  }
  // Both marker lines are kept, so the part can be replaced again later.
  return document.substr(0, from + begin.size()) + part.text + document.substr(to);
}

}  // namespace docs
