/*
 * Helpers that keep no state between calls. Trim, Split and SplitWords return views into the
 * caller's text, which must outlive them; FolderOf and FittedToWidth return strings of their own.
 */
#include "platform/base/text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <limits>

namespace base {

std::string FolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos)
    return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const auto end = text.find(separator, start);
    // For the last part end is npos, and substr clamps the huge count to what is left. Empty text
    // gives one empty part.
    parts.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos)
      return parts;
    start = end + 1;
  }
}

std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  for (std::string_view part : Split(text, ' ')) {
    for (std::string_view word : Split(part, '\t')) {
      if (!word.empty())
        words.push_back(word);
    }
  }
  return words;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // Through unsigned char, because tolower is undefined for a negative char other than
           // EOF.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::optional<uint64_t> ParseCount(std::string_view text) {
  uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  // "12x" leaves ptr at the x, and 2^63 parses but exceeds the limit.
  if (text.empty() || error != std::errc() || ptr != end ||
      value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    return std::nullopt;
  }
  return value;
}

std::string FittedToWidth(const std::string& line, std::size_t width) {
  const std::size_t room = width > 0 ? width - 1 : 0;
  constexpr std::string_view Ellipsis = "...";
  std::size_t columns = 0;
  std::size_t cut = 0;  // where the line is cut when it does not fit
  for (std::size_t i = 0; i < line.size();) {
    std::size_t bytes = 1;
    // Takes the continuation bytes along with their lead, so the cut never splits a character.
    while (i + bytes < line.size() && (static_cast<uint8_t>(line[i + bytes]) & 0xC0) == 0x80)
      ++bytes;
    columns += static_cast<uint8_t>(line[i]) < 0x80 ? 1 : 2;
    i += bytes;
    // The last place that still leaves room for the ellipsis. With width 10, room is 9: ten ASCII
    // letters are cut after six, and the dots fill columns 7 to 9.
    if (columns + Ellipsis.size() <= room)
      cut = i;
    if (columns > room)
      return room >= Ellipsis.size() ? line.substr(0, cut) + std::string(Ellipsis) : "";
  }
  return line;
}

}  // namespace base
