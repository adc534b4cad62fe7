// Small helpers for text: settings read, lines written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

std::string_view Trim(std::string_view text);
std::vector<std::string_view> Split(std::string_view text, char separator);
std::vector<std::string_view> SplitWords(std::string_view text);  // on spaces and tabs
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
// A whole decimal number 0..2^63-1 with nothing else around it.
std::optional<uint64_t> ParseCount(std::string_view text);
// The folder part of a file path, "." when it names none.
std::string FolderOf(const std::string& path);
// `line` cut with an ellipsis to fewer columns than `width`, so that it never reaches a
// terminal's last column and wraps. Every character beyond ASCII counts as two columns, the most
// any takes.
std::string FittedToWidth(const std::string& line, std::size_t width);

}  // namespace base
