/*
 * Checks the parser that turns the text of a key script into a list of frames with their key
 * events. One test follows a good script event by event. The others feed it scripts that must end
 * in std::invalid_argument and search the message, first for the entry at fault, then for the hint
 * at a nearby key name. The tests share no state.
 */
#include "platform/settings/key_script.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using base::KeyAction;

TEST(KeyScript, ReadsEntriesOfPressesReleasesAndTaps) {
  // A bare key is a tap, which becomes a press and then a release; "+" gives the press alone and
  // "-" the release alone. Names match in any case, and extra spaces are skipped.
  const host::settings::KeyScript script =
      host::settings::ParseKeyScript("0:a, 100:+Esc +ESC  LShift,101:-esc");
  ASSERT_EQ(script.size(), 3u);
  EXPECT_EQ(script[0].frame, 0u);
  ASSERT_EQ(script[0].events.size(), 2u);
  EXPECT_EQ(script[0].events[0].key->name, "A");
  EXPECT_EQ(script[0].events[0].action, KeyAction::Press);
  EXPECT_EQ(script[0].events[1].action, KeyAction::Release);

  EXPECT_EQ(script[1].frame, 100u);
  // Two presses of Esc and a tap of LShift give 1 + 1 + 2 = 4 events; the repeated press is kept.
  ASSERT_EQ(script[1].events.size(), 4u);
  EXPECT_EQ(script[1].events[0].key->name, "Esc");
  EXPECT_EQ(script[1].events[1].key->name, "Esc");
  EXPECT_EQ(script[1].events[1].action, KeyAction::Press);
  EXPECT_EQ(script[1].events[2].key->name, "LShift");
  EXPECT_EQ(script[1].events[3].action, KeyAction::Release);

  ASSERT_EQ(script[2].events.size(), 1u);
  EXPECT_EQ(script[2].events[0].action, KeyAction::Release);
  EXPECT_TRUE(host::settings::ParseKeyScript("").empty());
}

TEST(KeyScript, RejectsABadEntryWithAMessageNamingIt) {
  struct Case {
    const char* script;
    const char* names;
  };
  // 9223372036854775808 is 2^63, one more than a signed 64-bit number holds. Frames must rise
  // strictly, so 4 after 5 fails and so does a second 5. The last two rows expect empty quotes: a
  // "+" with no name after it, and the empty entry between two commas.
  const Case cases[] = {
      {"100:Esc,101:Bogus", "\"Bogus\""},
      {"100 Esc", "\"100 Esc\""},
      {"x:Esc", "\"x:Esc\""},
      {"-1:Esc", "\"-1:Esc\""},
      {"9223372036854775808:Esc", "\"9223372036854775808:Esc\""},
      {"5:A,4:B", "\"4:B\""},
      {"5:A,5:B", "\"5:B\""},
      {"5:", "\"5:\""},
      {"5:+", "\"\""},
      {"5:A,,6:B", "\"\""},
  };
  for (const Case& c : cases) {
    try {
      host::settings::ParseKeyScript(c.script);
      // ADD_FAILURE does not leave the function, so the remaining cases still run.
      ADD_FAILURE() << c.script << " was accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(c.names), std::string::npos)
          << c.script << ": " << error.what();
    }
  }
}

// A slip of the finger is answered with the key it was near; a name that keeps nothing of any key
// ("#", one character in place of another) with no guess.
TEST(KeyScript, AnUnknownKeyIsNamedWithTheNearestOnlyWhereOneIsNear) {
  const struct {
    const char* script;
    const char* hint;  // empty: none
  } cases[] = {{"5:Escape", "; the nearest key name is \"Esc\""},
               {"5:Entr", "; the nearest key name is \"Enter\""},
               {"5:#", ""},
               {"5:+%", ""}};
  for (const auto& c : cases) {
    try {
      host::settings::ParseKeyScript(c.script);
      ADD_FAILURE() << c.script << " was taken";
    } catch (const std::invalid_argument& error) {
      const std::string message = error.what();
      // A hint must close the message, so text added after it fails here.
      if (*c.hint == '\0')
        EXPECT_EQ(message.find("nearest"), std::string::npos) << c.script << ": " << message;
      else
        EXPECT_TRUE(message.ends_with(c.hint)) << c.script << ": " << message;
    }
  }
}

}  // namespace
