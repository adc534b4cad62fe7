// FLOW_KEYS=@PATH: the key script read from a file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/settings/settings.h"
#include "run_program.h"

namespace {

// The array points into the local string and ends with nullptr, the mark by which the end of an
// environment block is known.
pc::Settings ReadKeys(const std::string& value) {
  const std::string variable = "FLOW_KEYS=" + value;
  const char* environment[] = {variable.c_str(), nullptr};
  return pc::ReadSettings(environment);
}

TEST(KeyScriptFile, HoldsAScriptLongerThanTheEnvironmentTakesWithLinesLikeSpaces) {
  const std::string path = flowtest::MakeTempDir() + "/keys";
  std::ofstream file(path);
  // Each turn writes one entry over two lines, the break being a bare newline on odd frames and
  // CRLF on even ones. "1:A", a line end and an indented "B," must read as the one entry "1:A B".
  for (int frame = 1; frame <= 20000; ++frame)
    file << frame << ":A" << (frame % 2 ? "\n" : "\r\n") << "  B,\n";
  file << "20001:Esc\n";
  file.close();
  const pc::Settings settings = ReadKeys("@" + path);
  ASSERT_EQ(settings.keys.size(), 20001u);
  // Index 1 is frame 2, broken by CRLF: two taps, each a press and a release, make four events.
  EXPECT_EQ(settings.keys[1].events.size(), 4u);
  EXPECT_EQ(settings.keys.back().frame, 20001u);
}

TEST(KeyScriptFile, AnErrorNamesTheFileAndTheEntry) {
  const std::string path = flowtest::MakeTempDir() + "/keys";
  // The unnamed stream is destroyed at the end of this statement, which closes the file before
  // ReadKeys opens it.
  std::ofstream(path) << "1:A,\n2:Escape\n";
  try {
    ReadKeys("@" + path);
    FAIL() << "read";
  } catch (const pc::SettingError& error) {
    EXPECT_EQ(
        std::string(error.what()),
        "FLOW_KEYS must be entries FRAME:KEYS such as \"100:+Esc,101:-Esc\", but in \"" + path +
            "\" unknown key \"Escape\" in entry \"2:Escape\"; the nearest key name is \"Esc\"");
  }
}

}  // namespace
