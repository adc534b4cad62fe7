// The options as the manual pages and the README describe them, against the settings table that
// --help lists and the settings are read by: every setting once where a reader looks for it, in
// the table's order, with the words it takes, and nothing the table does not have. A failure says
// what to add or change where.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings/settings.h"

namespace {

std::vector<std::string> Lines(const std::string& document) {
  std::ifstream file(std::string(FLOW_SOURCE_DIR) + "/" + document);
  EXPECT_TRUE(file) << "cannot read " << document;
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);)
    lines.push_back(line);
  return lines;
}

// A setting as a document describes it: the name it goes by there and the text that goes with it.
struct Described {
  std::string name;
  std::string text;
};

// The entries of a manual page's ENVIRONMENT section that describe a FLOW_ variable: each begins
// at a .TP whose tag names it.
std::vector<Described> ManualPageEntries(const std::vector<std::string>& lines) {
  std::vector<Described> entries;
  bool in_section = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.starts_with(".SH")) {
      in_section = line == ".SH ENVIRONMENT";
    } else if (in_section && line == ".TP" && i + 1 < lines.size()) {
      const std::string& tag = lines[i + 1];
      const std::size_t name = tag.find("FLOW_");
      if (name != std::string::npos && (tag.starts_with(".BR ") || tag.starts_with(".B "))) {
        entries.push_back({tag.substr(name, tag.find_first_of(" =", name) - name), ""});
      }
    }
    if (in_section && !entries.empty())
      entries.back().text += line + "\n";
  }
  return entries;
}

// The rows of the README's option table, named by their option; the text is the whole row.
std::vector<Described> ReadmeRows(const std::vector<std::string>& lines) {
  std::vector<Described> rows;
  bool in_section = false, in_table = false;
  for (const std::string& line : lines) {
    if (line.starts_with("## "))
      in_section = line == "## Options and settings";
    if (in_section && line.starts_with("| option | variable |")) {
      in_table = true;
    } else if (in_table && !line.starts_with("|")) {
      break;
    } else if (in_table && !line.starts_with("| ---")) {
      const std::size_t open = line.find('`'), close = line.find('`', open + 1);
      rows.push_back({open < close && close != std::string::npos
                          ? line.substr(open + 1, close - open - 1)
                          : line,
                      line});
    }
  }
  return rows;
}

// The words a setting takes as the table gives them ("auto|window", "[=yes|no]", "N,...,last"),
// without the placeholders (FPS, FILE) and ranges (1..16) that stand for values.
std::vector<std::string> ValueWords(std::string_view values) {
  std::vector<std::string> words;
  std::string word;
  const auto end_word = [&] {
    if (!word.empty() && std::ranges::all_of(word, [](unsigned char c) {
          return std::islower(c) || std::isdigit(c) || c == ':';
        }))
      words.push_back(word);
    word.clear();
  };
  for (char c : values) {
    if (std::string_view("|,[]=").find(c) != std::string_view::npos) {
      end_word();
    } else {
      word += c;
    }
  }
  end_word();
  return words;
}

bool HasWord(std::string_view text, std::string_view word) {
  const auto part_of_word = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == ':';
  };
  for (std::size_t at = text.find(word); at != std::string_view::npos;
       at = text.find(word, at + 1)) {
    const std::size_t after = at + word.size();
    if ((at == 0 || !part_of_word(text[at - 1])) &&
        (after == text.size() || !part_of_word(text[after])))
      return true;
  }
  return false;
}

// How one document names the settings: `where` says where in it, `part` what describes one
// setting there, `name` a setting's name there, `names_value` whether a text names a value word,
// `entry` what to add for a setting.
struct Document {
  std::string where;
  std::string part;
  std::vector<Described> described;
  std::string_view (*name)(const host::settings::SettingInfo&);
  bool (*names_value)(std::string_view text, std::string_view word);
  std::string (*entry)(const host::settings::SettingInfo&);
};

void ExpectEachSettingOnceInTheTablesOrder(const Document& document) {
  SCOPED_TRACE(document.where);
  std::map<std::string, int> times;
  for (const Described& described : document.described)
    ++times[described.name];
  std::vector<std::string> table_order;
  std::string previous;
  for (const host::settings::SettingInfo& setting : host::settings::AllSettings()) {
    const std::string name(document.name(setting));
    const auto found = std::ranges::find(document.described, name, &Described::name);
    if (found == document.described.end()) {
      ADD_FAILURE() << document.where << " has no " << document.part << " for " << setting.variable
                    << " (" << setting.option << "); add " << document.entry(setting)
                    << (previous.empty() ? " first" : " after the one for " + previous);
    } else {
      table_order.push_back(name);
      EXPECT_EQ(times[name], 1) << document.where << " has " << times[name] << " " << document.part
                                << "s for " << name << "; keep one";
      for (const std::string& word : ValueWords(setting.values)) {
        EXPECT_TRUE(document.names_value(found->text, word))
            << document.where << ": the " << document.part << " for " << name
            << " does not name its value \"" << word << "\", which --help gives as "
            << setting.option << setting.values;
      }
    }
    previous = name;
  }
  std::vector<std::string> document_order;
  for (const Described& described : document.described) {
    if (std::ranges::find(table_order, described.name) != table_order.end()) {
      document_order.push_back(described.name);
    } else {
      ADD_FAILURE() << document.where << " describes " << described.name
                    << ", which the settings table (pc::AllSettings, and so --help) does not "
                       "have; remove its "
                    << document.part << " or add the setting";
    }
  }
  if (std::ranges::all_of(times, [](const auto& name_times) { return name_times.second == 1; })) {
    EXPECT_EQ(document_order, table_order)
        << document.where << " lists the settings in another order than the settings table "
        << "(pc::AllSettings, and so --help): put them in table_order's";
  }
}

TEST(SettingsDocs, EachManualPageHasOneEntryPerSettingInTheTablesOrderNamingItsWords) {
  for (const char* page : {"docs/flow32.6", "docs/flow16.6"}) {
    ExpectEachSettingOnceInTheTablesOrder(
        {std::string(page) + ", section ENVIRONMENT", "entry", ManualPageEntries(Lines(page)),
         [](const host::settings::SettingInfo& setting) { return setting.variable; }, HasWord,
         [](const host::settings::SettingInfo& setting) {
           return "\".TP\", then \".BR " + std::string(setting.variable) +
                  " =\" with its values, then what it does,";
         }});
  }
}

// The text of a manual page's section.
std::string Section(const std::vector<std::string>& lines, const std::string& heading) {
  std::string text;
  bool in_section = false;
  for (const std::string& line : lines) {
    if (line.starts_with(".SH"))
      in_section = line == ".SH " + heading;
    else if (in_section)
      text += line + "\n";
  }
  return text;
}

// As roff wants it written: every hyphen a minus sign.
std::string Roff(std::string_view text) {
  std::string roff;
  for (char c : text)
    roff += c == '-' ? std::string("\\-") : std::string(1, c);
  return roff;
}

TEST(SettingsDocs, WhatAnOptionGivenAloneMeansIsSaidWhereItsOptionIs) {
  for (const char* page : {"docs/flow32.6", "docs/flow16.6"}) {
    const std::string options = Section(Lines(page), "OPTIONS");
    for (const host::settings::SettingInfo& setting : host::settings::AllSettings()) {
      if (setting.bare_value.empty())
        continue;
      const std::string meant = std::string(setting.option) + "=" + std::string(setting.bare_value);
      EXPECT_TRUE(options.find(".BR " + Roff(meant)) != std::string::npos)
          << page << ", section OPTIONS, does not say that " << setting.option << " alone means "
          << meant << "; add \".B " << Roff(setting.option) << "\", \"alone means\", \".BR "
          << Roff(meant) << "\" beside the others";
    }
  }
  const std::vector<Described> rows = ReadmeRows(Lines("README.md"));
  for (const host::settings::SettingInfo& setting : host::settings::AllSettings()) {
    const auto row = std::ranges::find(rows, std::string(setting.option), &Described::name);
    if (setting.bare_value.empty() || row == rows.end())
      continue;
    EXPECT_TRUE(row->text.find("alone, `" + std::string(setting.bare_value) + "`") !=
                std::string::npos)
        << "README.md: the row of " << setting.option << " does not say \"alone, `"
        << setting.bare_value << "`\" among its values: " << row->text;
  }
}

TEST(SettingsDocs, TheReadmesOptionTableHasOneRowPerSettingInTheTablesOrderNamingItsWords) {
  const std::vector<Described> rows = ReadmeRows(Lines("README.md"));
  ExpectEachSettingOnceInTheTablesOrder(
      {"README.md, the table under \"## Options and settings\"", "row", rows,
       [](const host::settings::SettingInfo& setting) { return setting.option; },
       [](std::string_view row, std::string_view word) {
         return row.find("`" + std::string(word) + "`") != std::string_view::npos;
       },
       [](const host::settings::SettingInfo& setting) {
         return "the row \"| `" + std::string(setting.option) + "` | `" +
                std::string(setting.variable) + "` | values, each in backticks | default |\"";
       }});
  for (const Described& row : rows) {
    for (const host::settings::SettingInfo& setting : host::settings::AllSettings()) {
      if (row.name == setting.option) {
        EXPECT_TRUE(row.text.starts_with("| `" + row.name + "` | `" +
                                         std::string(setting.variable) + "` |"))
            << "README.md: the row of " << row.name << " must name " << setting.variable
            << " in its second column: " << row.text;
      }
    }
  }
}

TEST(SettingsDocs, EachOptionIsItsVariablesNameAsTheManualPagesSay) {
  for (const host::settings::SettingInfo& setting : host::settings::AllSettings()) {
    ASSERT_TRUE(setting.variable.starts_with("FLOW_")) << setting.variable;
    std::string option = "--";
    for (char c : setting.variable.substr(5))
      option += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(setting.option, option) << "the manual pages' OPTIONS say so of " << setting.variable;
  }
}

TEST(SettingsDocs, NoManualPageSaysALineTwice) {
  for (const char* page : {"docs/flow32.6", "docs/flow16.6"}) {
    std::map<std::string, int> times;
    for (const std::string& line : Lines(page)) {
      // Prose, not the short lines of markup and names that rightly recur.
      if (!line.starts_with(".") && line.size() >= 30 && ++times[line] == 2)
        ADD_FAILURE() << page << " says this line twice; keep one: " << line;
    }
  }
}

}  // namespace
