// The settings' parts of the manual pages and the README are made from the settings table at
// every build (make_settings_docs): the committed documents must be the ones made, so that a
// setting added in one row appears in --help and in all three.
#include "docs/settings_docs.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "platform/settings/settings.h"

namespace {

// Binary mode keeps line ends as they are, so documents are compared byte for byte. A file that
// does not open is recorded as a failure and read as an empty string, and the test goes on.
std::string Read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file) << "cannot read " << path;
  return {std::istreambuf_iterator<char>(file), {}};
}

// Several made parts can belong to one document; the set keeps each file name once.
std::set<std::string> Documents() {
  std::set<std::string> files;
  for (const docs::MadePart& part : docs::MadeParts())
    files.insert(part.file);
  return files;
}

TEST(SettingsDocs, EachDocumentIsTheOneMadeFromTheSettingsTable) {
  for (const std::string& file : Documents()) {
    // With the comparison inside EXPECT_TRUE a failure prints only the message below, where
    // EXPECT_EQ would print both documents.
    EXPECT_TRUE(Read(std::string(FLOW_SOURCE_DIR) + "/" + file) ==
                Read(std::string(FLOW_MADE_DOCS_DIR) + "/" + file))
        << file << " is not as made from the settings table; run "
        << "build/docs/make_settings_docs --update . and commit what it changes";
  }
}

TEST(SettingsDocs, EachSettingIsInEachDocumentItActsFor) {
  for (const docs::MadePart& part : docs::MadeParts()) {
    const bool readme = part.file == "README.md";
    for (const host::settings::SettingInfo& setting : host::settings::AllSettings()) {
      // The README has a table row with the option in backquotes. A manual page has a .TP entry,
      // found by the first 20 characters of its text.
      const std::string named = readme ? "| `" + std::string(setting.option) + "` |"
                                       : ".TP\n" + std::string(setting.manual.substr(0, 20));
      // No setting is expected in a part whose begin mark ends in "options alone". A setting with
      // dos_memory_only is expected in the README and flow16.6 but not in another manual page. The
      // check works both ways: a setting found where it does not belong fails too.
      const bool expected = !part.begin.ends_with("options alone") &&
                            (readme || !setting.dos_memory_only || part.file == "docs/flow16.6");
      EXPECT_EQ(part.text.find(named) != std::string::npos, expected)
          << part.file << " (" << part.begin << "): " << setting.variable;
    }
  }
}

TEST(SettingsDocs, EachOptionIsItsVariablesNameAsTheManualPagesSay) {
  for (const host::settings::SettingInfo& setting : host::settings::AllSettings()) {
    ASSERT_TRUE(setting.variable.starts_with("FLOW_")) << setting.variable;
    std::string option = "--";
    // Skips the five characters of "FLOW_", so FLOW_CAPTURE_FRAMES gives --capture-frames. The
    // cast to unsigned char is needed because std::tolower is undefined for negative values other
    // than EOF.
    for (char c : setting.variable.substr(5))
      option += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(setting.option, option) << "the manual pages' OPTIONS say so of " << setting.variable;
    EXPECT_TRUE(setting.manual.starts_with(".B") &&
                setting.manual.find(setting.variable) != std::string_view::npos)
        << setting.variable << "'s manual entry must begin with its tag, which names it";
  }
}

TEST(SettingsDocs, NoManualPageSaysALineTwice) {
  for (const char* page : {"docs/flow32.6", "docs/flow16.6"}) {
    std::map<std::string, int> times;
    std::ifstream file(std::string(FLOW_SOURCE_DIR) + "/" + page);
    // The count rises only for lines that pass the first two conditions, and the test for exactly
    // 2 reports a line once even if it occurs three times.
    for (std::string line; std::getline(file, line);) {
      // Prose, not the short lines of markup and names that rightly recur.
      if (!line.starts_with(".") && line.size() >= 30 && ++times[line] == 2)
        ADD_FAILURE() << page << " says this line twice; keep one: " << line;
    }
  }
}

}  // namespace
