#include "platform/settings/key_script.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <vector>

#include "platform/base/quoted.h"
#include "platform/base/text.h"

namespace host::settings {

namespace {

char Lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// How far apart two names are, their case aside: the edits (insertion, removal, change) from one
// to the other, or 1 when one starts with the other ("Escape", "Esc").
std::size_t NameDistance(std::string_view a, std::string_view b) {
  const std::size_t shorter = std::min(a.size(), b.size());
  // Below three letters a shared start says too little, so such names go by edits alone. Equal
  // names would also give 1 here, but ParseEvents has already found no equal name.
  if (shorter >= 3 && std::equal(a.begin(), a.begin() + shorter, b.begin(),
                                 [](char x, char y) { return Lower(x) == Lower(y); })) {
    return 1;
  }
  // One row of the edit table is enough: after turn i, row[j] is the distance from the first i
  // letters of a to the first j of b.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j)
    row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Saved before it is overwritten, because the next column needs the previous row's value as
      // its diagonal.
      const std::size_t above = row[j];
      row[j] = std::min(
          {row[j] + 1, row[j - 1] + 1, diagonal + (Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// "; the nearest key name is "Esc"" for a name a key's is near, else nothing.
std::string NearestKeyHint(std::string_view name) {
  // Longer names than any key's are no slip of the finger.
  constexpr std::size_t LongestGuessed = 24;
  if (name.size() > LongestGuessed)
    return "";
  const base::PcKey* nearest = nullptr;
  // Nearer than a third of the name, and keeping some of it: one character in place of another
  // is no slip.
  std::size_t best = std::min(name.size(), std::max<std::size_t>(1, name.size() / 3) + 1);
  for (const base::PcKey& key : base::AllKeys()) {
    const std::size_t distance = NameDistance(name, key.name);
    if (distance < best) {
      best = distance;
      nearest = &key;
    }
  }
  return nearest ? "; the nearest key name is " + base::Quoted(nearest->name) : "";
}

std::vector<ScriptEvent> ParseEvents(std::string_view events, std::string_view entry) {
  std::vector<ScriptEvent> parsed;
  for (std::string_view word : base::SplitWords(events)) {
    const char sign = word.front();
    const std::string_view name = (sign == '+' || sign == '-') ? word.substr(1) : word;
    const base::PcKey* key = base::FindKey(name);
    if (key == nullptr) {
      throw std::invalid_argument("unknown key " + base::Quoted(name) + " in entry " +
                                  base::Quoted(entry) + NearestKeyHint(name));
    }
    if (sign != '-')
      parsed.push_back({key, base::KeyAction::Press});
    if (sign != '+')
      parsed.push_back({key, base::KeyAction::Release});
  }
  if (parsed.empty()) {
    throw std::invalid_argument("entry " + base::Quoted(entry) + " names no key");
  }
  return parsed;
}

}  // namespace

KeyScript ParseKeyScript(std::string_view text) {
  KeyScript script;
  if (base::Trim(text).empty())
    return script;
  for (std::string_view raw : base::Split(text, ',')) {
    const std::string_view entry = base::Trim(raw);
    const auto colon = entry.find(':');
    if (colon == std::string_view::npos) {
      throw std::invalid_argument("entry " + base::Quoted(entry) + " has no colon");
    }
    const std::optional<uint64_t> frame = base::ParseCount(base::Trim(entry.substr(0, colon)));
    if (!frame) {
      throw std::invalid_argument("entry " + base::Quoted(entry) +
                                  " does not start with a frame number");
    }
    if (!script.empty() && *frame <= script.back().frame) {
      throw std::invalid_argument("entry " + base::Quoted(entry) +
                                  " is not after the frame of the entry before it");
    }
    script.push_back({*frame, ParseEvents(entry.substr(colon + 1), entry)});
  }
  return script;
}

}  // namespace host::settings
