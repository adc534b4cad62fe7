/*
 * Turns the query of the page's address into named values for ReadSettings. Pairs are split at "&"
 * and "=" first and percent-decoded after, so an encoded %26 or %3D stays part of a value. A pair
 * then passes the checks for repeats, for the program and for a known setting, and the first that
 * fails throws.
 */
#include "platform/settings/page_query.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "platform/base/quoted.h"
#include "platform/base/text.h"

namespace host::settings {

namespace {

// The settings the page takes; the others (files, the window) mean nothing in a browser.
constexpr std::string_view PageVariables[] = {"FLOW_SPEED",   "FLOW_KEYS",       "FLOW_MEMORY",
                                              "FLOW_SCALING", "FLOW_ASPECT",     "FLOW_LOOK",
                                              "FLOW_LOOP",    "FLOW_LOOP_BOUND", "FLOW_STUDY"};

// Returns null for an unknown name, but a PageVariables entry that is not in the settings table
// makes SettingNamed throw. The pointer stays good because that table is static.
const SettingInfo* PageSetting(std::string_view name) {
  for (std::string_view variable : PageVariables) {
    const SettingInfo& setting = SettingNamed(variable);
    if (PageParameter(setting) == name)
      return &setting;
  }
  return nullptr;
}

std::string KnownParameters() {
  std::string known = "program";
  for (std::string_view variable : PageVariables)
    known += ", " + PageParameter(SettingNamed(variable));
  return known;
}

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return std::nullopt;
}

std::optional<std::string> PercentDecoded(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      bytes += text[i];
      continue;
    }
    // Both digits have to lie inside the text, so a "%4" at the end is refused. For "%41" the
    // digits 4 and 1 give 4 << 4 | 1 = 65, the letter A.
    const auto high = i + 2 < text.size() ? HexDigit(text[i + 1]) : std::nullopt;
    const auto low = i + 2 < text.size() ? HexDigit(text[i + 2]) : std::nullopt;
    if (!high || !low)
      return std::nullopt;
    bytes += static_cast<char>(*high << 4 | *low);
    i += 2;
  }
  return bytes;
}

}  // namespace

std::vector<NamedValue> PageQueryValues(std::string_view query, std::string_view program) {
  std::vector<NamedValue> values;
  std::set<std::string, std::less<>> seen;
  for (std::string_view pair : base::Split(query, '&')) {
    if (pair.empty())
      continue;
    const auto equals = pair.find('=');
    const std::optional<std::string> name = PercentDecoded(pair.substr(0, equals));
    const std::optional<std::string> value =
        PercentDecoded(equals == std::string_view::npos ? "" : pair.substr(equals + 1));
    if (!name || !value)
      throw SettingError("the address must be percent-encoded, not " + base::Quoted(pair));
    // Names are compared decoded, so "speed" and "%73peed" count as the same one.
    if (!seen.insert(*name).second)
      throw SettingError(base::Escaped(*name) + " is given twice in the address");
    // Only checked against the program already loaded; it adds no setting.
    if (*name == "program") {
      if (*value != program) {
        throw SettingError("program must be " + std::string(PagePrograms[0]) + " or " +
                           std::string(PagePrograms[1]) + ", not " + base::Quoted(*value));
      }
      continue;
    }
    const SettingInfo* setting = PageSetting(*name);
    if (setting == nullptr) {
      throw SettingError(base::Escaped(*name) + " is not a setting of the page; the settings are " +
                         KnownParameters());
    }
    if (setting->variable == "FLOW_KEYS" && value->starts_with('@')) {
      throw SettingError(
          "keys=@FILE reads a file and the page has none; give the key script itself, such as "
          "keys=100:Esc");
    }
    // The value itself is not checked here; that is left to the setting's reader.
    values.push_back({*name, *value});
  }
  return values;
}

}  // namespace host::settings
