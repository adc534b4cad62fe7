/*
 * Checks how the query of the page's address becomes named values, which ReadSettings then turns
 * into Settings. PageQueryValues is given the query and the name of the program the page runs. Its
 * values keep the names used in the address, so a later message speaks of speed and not of
 * FLOW_SPEED. What it cannot take ends in a SettingError.
 */
#include "platform/settings/page_query.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

TEST(PageQuery, TakesThePagesSettingsNamedAsTheAddressWritesThem) {
  const auto values = host::settings::PageQueryValues(
      "program=flow16&speed=max&keys=5:+A&look=crt&loop=yes&&aspect=square", "flow16");
  // Of six named parameters, program is only compared with the second argument and not handed on,
  // and the empty piece in "&&" is skipped, which leaves five.
  ASSERT_EQ(values.size(), 5u);
  EXPECT_EQ(values[0].name, "speed");
  EXPECT_EQ(values[1].value, "5:+A");  // a "+" stays a "+"
  const host::settings::Settings settings = host::settings::ReadSettings(values);
  EXPECT_FALSE(settings.speed);
  EXPECT_EQ(settings.view.look, host::backend::Look::Crt);
  EXPECT_EQ(settings.view.aspect, host::backend::Aspect::Square);
  // The three escaped bytes are the UTF-8 form of U+2603.
  EXPECT_EQ(host::settings::PageQueryValues("keys=5:%E2%98%83", "flow32")[0].value, "5:\u2603");
}

TEST(PageQuery, RefusesInOneEscapedLine) {
  // The queries run as flow32, which is why program=flow16 is refused. "%4" lacks its second hex
  // digit. "%0A%1B" decodes to a newline and an escape character, which the message must write out
  // as \n and \x1b to stay on one line.
  const std::pair<const char*, const char*> cases[] = {
      {"constructor=1", "constructor is not a setting of the page; the settings are program, "},
      {"__proto__=1", "__proto__ is not a setting of the page"},
      {"capture=/tmp", "capture is not a setting of the page"},  // no files on the page
      {"hashes=h.txt", "hashes is not a setting of the page"},
      {"FLOW_SPEED=max", "FLOW_SPEED is not a setting of the page"},
      {"speed=1&speed=2", "speed is given twice in the address"},
      {"speed=%4", "the address must be percent-encoded, not \"speed=%4\""},
      {"program=flow16", "program must be flow32 or flow16, not \"flow16\""},
      {"keys=@script.txt", "keys=@FILE reads a file and the page has none"},
      {"%0A%1B=1", "\\n\\x1b is not a setting of the page"},
  };
  for (const auto& [query, line] : cases) {
    try {
      host::settings::PageQueryValues(query, "flow32");
      ADD_FAILURE() << query << " was taken";
    } catch (const host::settings::SettingError& error) {
      EXPECT_NE(std::string(error.what()).find(line), std::string::npos)
          << query << ": " << error.what();
    }
  }
}

TEST(PageQuery, MessagesOfValuesNameTheParameter) {
  try {
    host::settings::ReadSettings(host::settings::PageQueryValues("speed=fast", "flow32"));
    ADD_FAILURE() << "speed=fast was taken";
  } catch (const host::settings::SettingError& error) {
    EXPECT_TRUE(std::string(error.what()).starts_with("speed must be ")) << error.what();
  }
}

}  // namespace
