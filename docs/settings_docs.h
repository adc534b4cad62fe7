// The settings' parts of the manual pages and the README, made from the settings table, so that a
// setting added in one row appears in --help and all three documents.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace docs {

// A document's part made from the table: the lines between its two marker lines are `text`.
struct MadePart {
  std::string file;   // the document, from the source folder: "docs/flow32.6"
  std::string begin;  // the marker line before the part
  std::string end;    // the marker line after it
  std::string text;   // every line ending in a newline
};

// Each part of each document: the ENVIRONMENT entries of each program's manual page (only the
// settings that act in it), the sentence of its OPTIONS that says what an option given alone
// means, and the README's table of options.
std::vector<MadePart> MadeParts();

// `document` with the part between its markers replaced by `part.text`; throws
// std::runtime_error when the markers are not there, once each.
std::string WithPart(const std::string& document, const MadePart& part);

}  // namespace docs
