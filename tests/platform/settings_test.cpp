/*
 * Feeds pc::ReadSettings made-up environments and checks the defaults, the parsed values and the
 * wording of errors. Read turns a list of NAME=value strings into the array the parser takes, so
 * the variables of the real environment play no part. A rejected value arrives as
 * pc::SettingError, whose message is matched in pieces. Some cases lean on the file system: /tmp
 * must be a folder, /no/such/folder must not exist, and /proc/self/status must not be a folder.
 */
#include "platform/settings/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The pointers borrow the text of `variables`, which is taken by value and so outlives the call to
// ReadSettings.
pc::Settings Read(std::vector<std::string> variables) {
  std::vector<const char*> environment;
  for (const std::string& variable : variables)
    environment.push_back(variable.c_str());
  // No count is passed, so this null is what ends the list.
  environment.push_back(nullptr);
  return pc::ReadSettings(environment.data());
}

TEST(Settings, DefaultsWhenNothingIsSet) {
  const pc::Settings s = Read({"HOME=/root", "PATH=/bin"});
  EXPECT_EQ(s.video, pc::VideoChoice::Auto);
  EXPECT_FALSE(s.speed_given);
  EXPECT_TRUE(s.keys.empty());
  EXPECT_FALSE(s.capture_folder);
  EXPECT_TRUE(s.capture_frames.last);
  EXPECT_EQ(s.dos_memory_bytes, pc::DefaultDosMemoryBytes);
  EXPECT_EQ(s.view.aspect, pc::Aspect::FourThree);
}

TEST(Settings, ReadsGoodValues) {
  const pc::Settings s =
      Read({"FLOW_VIDEO=headless", "FLOW_SPEED=35.5", "FLOW_KEYS=3:Esc", "FLOW_CAPTURE=/tmp",
            "FLOW_CAPTURE_FRAMES=2,1,last", "FLOW_REPORT=/tmp/r.json", "FLOW_MEMORY=4096",
            "FLOW_SCALE=3", "FLOW_FULLSCREEN=yes", "FLOW_ASPECT=square"});
  EXPECT_EQ(s.video, pc::VideoChoice::Headless);
  EXPECT_EQ(s.speed, 35.5);
  ASSERT_EQ(s.keys.size(), 1u);
  EXPECT_EQ(s.capture_folder, "/tmp");
  // The list was given as 2,1,last: the numbers land in a set, where their order is lost, and the
  // word sets a flag of its own.
  EXPECT_EQ(s.capture_frames.numbers, (std::set<uint64_t>{1, 2}));
  EXPECT_TRUE(s.capture_frames.last);
  EXPECT_EQ(s.report_path, "/tmp/r.json");
  EXPECT_EQ(s.dos_memory_bytes, 4096u);
  EXPECT_EQ(s.view.scale, 3);
  EXPECT_TRUE(s.view.fullscreen);
  EXPECT_EQ(s.view.aspect, pc::Aspect::Square);
  // The word max is accepted but gives no number, so the speed tests false.
  EXPECT_FALSE(Read({"FLOW_SPEED=max"}).speed);
  // Naming frames without the word last turns off the capture of the last frame, which is on by
  // default.
  EXPECT_FALSE(Read({"FLOW_CAPTURE=/tmp", "FLOW_CAPTURE_FRAMES=7"}).capture_frames.last);
}

TEST(Settings, ABadValueIsOneLineNamingTheSettingWhatItAcceptsAndWhatItGot) {
  struct Case {
    const char* variable;
    const char* accepts;
    const char* got;
  };
  // Several cases sit on an edge: 1e999 overflows a double, 9223372036854775808 is 2 to the 63rd,
  // one more than a signed 64-bit number holds, and 5:A,2:B goes back from frame 5 to frame 2. The
  // quoted part may be just the piece at fault, as with "2:B", or the whole value, as with "1,,2".
  const Case cases[] = {
      {"FLOW_VIDEO=tv", "auto, window, terminal or headless", "\"tv\""},
      {"FLOW_SPEED=0", "frames per second", "\"0\""},
      {"FLOW_SPEED=-5", "frames per second", "\"-5\""},
      {"FLOW_SPEED=abc", "frames per second", "\"abc\""},
      {"FLOW_SPEED=1e999", "frames per second", "\"1e999\""},
      {"FLOW_KEYS=5:Nokey", "FRAME:KEYS", "\"Nokey\""},
      {"FLOW_KEYS=5 Esc", "FRAME:KEYS", "no colon"},
      {"FLOW_KEYS=5:A,2:B", "FRAME:KEYS", "\"2:B\""},
      {"FLOW_CAPTURE=/no/such/folder", "existing folder", "\"/no/such/folder\""},
      {"FLOW_CAPTURE=/proc/self/status", "existing folder", "\"/proc/self/status\""},
      {"FLOW_CAPTURE_FRAMES=0", "from 1 to", "\"0\""},
      {"FLOW_CAPTURE_FRAMES=-3", "from 1 to", "\"-3\""},
      {"FLOW_CAPTURE_FRAMES=9223372036854775808", "from 1 to", "\"9223372036854775808\""},
      {"FLOW_CAPTURE_FRAMES=1,,2", "from 1 to", "\"1,,2\""},
      {"FLOW_REPORT=/no/such/folder/r.json", "existing folder", "\"/no/such/folder/r.json\""},
      {"FLOW_REPORT=/tmp", "file path", "\"/tmp\""},
      {"FLOW_RECORD=/tmp/run.png", ".gif", "\"/tmp/run.png\""},
      {"FLOW_MEMORY=700000", "from 0 to 655360", "\"700000\""},
      {"FLOW_MEMORY=lots", "from 0 to 655360", "\"lots\""},
      {"FLOW_SCALE=0", "from 1 to 16", "\"0\""},
      {"FLOW_FULLSCREEN=maybe", "yes, no", "\"maybe\""},
      {"FLOW_ASPECT=16:9", "4:3 or square", "\"16:9\""},
  };
  for (const Case& c : cases) {
    const std::string variable = c.variable;
    const std::string name = variable.substr(0, variable.find('='));
    try {
      Read({c.variable});
      // ADD_FAILURE records the failure and carries on, so one wrongly accepted value does not
      // hide the cases after it.
      ADD_FAILURE() << c.variable << " was accepted";
    } catch (const pc::SettingError& error) {
      const std::string line = error.what();
      EXPECT_TRUE(line.starts_with(name)) << line;
      EXPECT_NE(line.find(c.accepts), std::string::npos) << line;
      EXPECT_NE(line.find(c.got), std::string::npos) << line;
      // No line break may appear anywhere in the message, not even at its end.
      EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
  }
}

TEST(Settings, AnUnknownFlowNameIsRejectedAndOtherVariablesAreNot) {
  // FLOWER lacks the underscore and NOT_FLOW_SPEED has the name in the wrong place, so neither a
  // looser prefix nor a search within the name would pass.
  EXPECT_NO_THROW(Read({"FLOWER=1", "NOT_FLOW_SPEED=x"}));
  try {
    Read({"FLOW_SPEEED=70"});
    ADD_FAILURE() << "a misspelt setting was accepted";
  } catch (const pc::SettingError& error) {
    const std::string line = error.what();
    EXPECT_TRUE(line.starts_with("FLOW_SPEEED is not a setting")) << line;
    // The misspelt name has an extra E and does not contain FLOW_SPEED, so a match here can only
    // come from the message giving the right name as well.
    EXPECT_NE(line.find("FLOW_SPEED"), std::string::npos) << line;
  }
}

}  // namespace
