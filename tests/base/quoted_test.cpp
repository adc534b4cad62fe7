/*
 * Feeds base::Quoted a table of texts and compares each result with the exact string expected.
 * Printable text and well-formed UTF-8 pass through unchanged, while control bytes, backslashes
 * and malformed UTF-8 come out as escapes. A text longer than 80 characters is cut there and ends
 * in three dots inside the quotes.
 */
#include "platform/base/quoted.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Quoted, ShowsOutsideTextOnOneLineWithNothingForTheTerminalToObey) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"max", "\"max\""},
      {"a\nb\tc\rd\\e", "\"a\\nb\\tc\\rd\\\\e\""},
      {"\x1b]2;x\a\x1b[2J", "\"\\x1b]2;x\\x07\\x1b[2J\""},
      {"\x7f", "\"\\x7f\""},
      {"\xc2\x9b"
       "2J",
       "\"\\xc2\\x9b2J\""},                     // a C1 control, as UTF-8
      {"\xff\xfe", "\"\\xff\\xfe\""},           // never UTF-8
      {"\xc3", "\"\\xc3\""},                    // cut short
      {"\xc0\xaf", "\"\\xc0\\xaf\""},           // overlong
      {"\xed\xa0\x80", "\"\\xed\\xa0\\x80\""},  // a surrogate
      {"gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x98\x80",
       "\"gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x98\x80\""},
      {std::string(80, 'a'), "\"" + std::string(80, 'a') + "\""},
      {std::string(81, 'a'), "\"" + std::string(80, 'a') + "...\""},
      {std::string(100000, '\n'), "\"" +
                                      [] {
                                        // A newline counts once towards the 80 though its escape
                                        // takes two characters, so 160 characters come before the
                                        // dots.
                                        std::string escapes;
                                        for (int i = 0; i < 80; ++i)
                                          escapes += "\\n";
                                        return escapes;
                                      }() +
                                      "...\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(base::Quoted(c.text), c.shown);
}

}  // namespace
