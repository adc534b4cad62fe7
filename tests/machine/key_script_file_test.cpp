// FLOW_KEYS=@PATH: the key script read from a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/machine/plan.h"
#include "run_program.h"
#include "wait_for.h"

namespace {

// Plans a run with FLOW_KEYS as its only variable and returns the settings that come out. The
// program has no entry because it is planned, never started.
host::settings::Settings ReadKeys(const std::string& value) {
  const std::string variable = "FLOW_KEYS=" + value;
  const char* environment[] = {variable.c_str(), nullptr};
  const pc::Program program{.name = "test",
                            .summary = "",
                            .ending = "",
                            .interrupts = pc::InterruptsAtEntry::Enabled,
                            .entry = nullptr,
                            .state = {}};
  return host::machine::PlanRun(host::settings::ReadSettings(environment), program,
                                host::machine::Backends())
      .settings;
}

// A named pipe with a writer is read as a file, to the writer's end.
TEST(KeyScriptFile, ANamedPipeWithAWriterIsReadToItsEnd) {
  const std::string path = flowtest::MakeTempDir() + "/keys";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // Opening for both reading and writing does not wait for a reader on Linux, as a write-only open
  // would.
  const int writer = open(path.c_str(), O_RDWR);  // a writer, there before the reader
  ASSERT_GE(writer, 0);
  const std::string script = "3:A,\n5:Esc\n";
  // The script is small enough for the pipe's buffer, so the write finishes before anyone reads.
  ASSERT_EQ(write(writer, script.data(), script.size()), static_cast<ssize_t>(script.size()));
  // The writer ends once the reader has taken what it wrote.
  std::thread ending([writer] {
    // Closing only after the pipe is empty keeps a writer present while the script is read; the
    // close then gives the reader its end of file. A failing ioctl also ends the wait.
    EXPECT_TRUE(flowtest::WaitFor("the reader to take the script", [writer] {
      int unread = 0;
      return ioctl(writer, FIONREAD, &unread) != 0 || unread == 0;
    }));
    close(writer);
  });
  const host::settings::Settings settings = ReadKeys("@" + path);
  ending.join();
  ASSERT_EQ(settings.keys.size(), 2u);
  EXPECT_EQ(settings.keys.back().frame, 5u);
}

// Each entry is split over two lines, with \n after odd frames and \r\n after even ones, so both
// line ends must pass as spaces.
TEST(KeyScriptFile, HoldsAScriptLongerThanTheEnvironmentTakesWithLinesLikeSpaces) {
  const std::string path = flowtest::MakeTempDir() + "/keys";
  std::ofstream file(path);
  for (int frame = 1; frame <= 20000; ++frame)
    file << frame << ":A" << (frame % 2 ? "\n" : "\r\n") << "  B,\n";
  file << "20001:Esc\n";
  file.close();
  const host::settings::Settings settings = ReadKeys("@" + path);
  ASSERT_EQ(settings.keys.size(), 20001u);
  // Index 1 is frame 2, an entry with \r\n inside: its keys A and B make two events each.
  EXPECT_EQ(settings.keys[1].events.size(), 4u);
  EXPECT_EQ(settings.keys.back().frame, 20001u);
}

TEST(KeyScriptFile, AnErrorNamesTheFileAndTheEntry) {
  const std::string path = flowtest::MakeTempDir() + "/keys";
  // The temporary stream closes at the end of this statement, so the text is in the file before it
  // is read.
  std::ofstream(path) << "1:A,\n2:Escape\n";
  try {
    ReadKeys("@" + path);
    // Reached only if the unknown key was accepted.
    FAIL() << "read";
  } catch (const host::settings::SettingError& error) {
    // The message quotes the path and the entry at fault, not the whole script.
    EXPECT_EQ(
        std::string(error.what()),
        "FLOW_KEYS must be entries FRAME:KEYS such as \"100:+Esc,101:-Esc\", but in \"" + path +
            "\" unknown key \"Escape\" in entry \"2:Escape\"; the nearest key name is \"Esc\"");
  }
}

}  // namespace
