/*
 * Checks how terminal input bytes turn into key presses, key releases and signals. One table feeds
 * whole sequences to a fresh decoder, and a second test feeds one decoder piece by piece with
 * made-up times. Both compare results as text, through Describe.
 */
#include "platform/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace {

using Clock = host::terminal::TerminalKeyDecoder::Clock;
using host::terminal::TerminalKeyDecoder;

// "+Name" for a press, "-Name" for a release, "stop" for Ctrl+C, "suspend" for Ctrl+Z, separated
// by spaces.
std::string Describe(const std::vector<host::terminal::TerminalInput>& inputs) {
  std::string text;
  for (const host::terminal::TerminalInput& input : inputs) {
    // The separator goes only between entries, so an empty list gives "", which the tests use to
    // say that nothing was decoded.
    if (!text.empty())
      text += ' ';
    // An input without a key carries a signal instead, so the pointer is tested before the name is
    // read.
    if (input.key == nullptr)
      text += input.signal_number == SIGINT    ? "stop"
              : input.signal_number == SIGTSTP ? "suspend"
                                               : "?";
    else
      text += (input.action == base::KeyAction::Press ? "+" : "-") + std::string(input.key->name);
  }
  return text;
}

TEST(TerminalKeys, BytesAndSequencesBecomeTheirKeys) {
  struct Case {
    const char* bytes;
    const char* keys;
  };
  // Modifiers go down before the key and come up after it in reverse order. In a sequence such as
  // "\x1b[1;4B" the second number is one more than a sum of Shift 1, Alt 2 and Ctrl 4: 4 - 1 = 3
  // is Shift and Alt.
  const Case cases[] = {
      {"q", "+Q -Q"},
      {"Q", "+LShift +Q -Q -LShift"},
      {"1!", "+1 -1 +LShift +1 -1 -LShift"},
      {" ", "+Space -Space"},
      {"*+", "+LShift +8 -8 -LShift +LShift +Equals -Equals -LShift"},
      {"\r", "+Enter -Enter"},
      {"\t", "+Tab -Tab"},
      {"\x7f", "+Backspace -Backspace"},
      {"\x01", "+LCtrl +A -A -LCtrl"},
      {"\x03", "stop"},
      {"\x03\x03", "stop stop"},
      {"\x1a", "suspend"},
      {"\x1b[A\x1b[B\x1b[C\x1b[D", "+Up -Up +Down -Down +Right -Right +Left -Left"},
      {"\x1bOA", "+Up -Up"},
      {"\x1b[1;5A", "+LCtrl +Up -Up -LCtrl"},
      {"\x1b[1;2D", "+LShift +Left -Left -LShift"},
      {"\x1bOP\x1b[15~\x1b[24~", "+F1 -F1 +F5 -F5 +F12 -F12"},
      {"\x1b[[A", "+F1 -F1"},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
       "+Insert -Insert +Delete -Delete +PageUp -PageUp +PageDown -PageDown"},
      {"\x1b[H\x1b[4~", "+Home -Home +End -End"},
      {"\x1b[Z", "+LShift +Tab -Tab -LShift"},
      {"\x1bx", "+LAlt +X -X -LAlt"},
      // Study mode's keys as tmux, xterm, kitty and foot send them.
      {"\x1bOQ\x1b[12~", "+F2 -F2 +F2 -F2"},
      {"\x1b[1;2C", "+LShift +Right -Right -LShift"},
      {"\x1b[1;3C\x1b[1;4B", "+LAlt +Right -Right -LAlt +LShift +LAlt +Down -Down -LAlt -LShift"},
      {"\x1b[1~\x1bOH", "+Home -Home +Home -Home"},
      {"g6\r[]", "+G -G +6 -6 +Enter -Enter +LeftBracket -LeftBracket +RightBracket -RightBracket"},
      {"\x1b\x1b[A", "+Esc -Esc +Up -Up"},
      {"\x1b[I\x1b[?1;2c", ""},  // reports that name no key are dropped
      {"\xc3\xa9", ""},          // characters no PC key types
  };
  for (const Case& c : cases) {
    // A new decoder for each case keeps bytes held back in one from joining the next.
    TerminalKeyDecoder decoder;
    EXPECT_EQ(Describe(decoder.Decode(c.bytes, Clock::now())), c.keys) << c.bytes;
    // No deadline means that no bytes are still held back, so a lone Esc can't be a case here.
    EXPECT_FALSE(decoder.Deadline()) << c.bytes;
  }
}

TEST(TerminalKeys, ALoneEscWaitsForTheRestOfASequence) {
  // Time reaches the decoder only as an argument here, so the test never sleeps.
  const Clock::time_point start = Clock::now();
  TerminalKeyDecoder decoder;
  EXPECT_EQ(Describe(decoder.Decode("\x1b", start)), "");
  EXPECT_EQ(decoder.Deadline(), start + TerminalKeyDecoder::EscapeWait);
  EXPECT_EQ(Describe(decoder.Decode("[", start + std::chrono::milliseconds(30))), "");
  EXPECT_EQ(Describe(decoder.Decode("A", start + std::chrono::milliseconds(60))), "+Up -Up");

  EXPECT_EQ(Describe(decoder.Decode("\x1b", start)), "");
  // Empty input only moves the time on; reaching the deadline exactly is enough to release the
  // Esc.
  EXPECT_EQ(Describe(decoder.Decode("", start + TerminalKeyDecoder::EscapeWait)), "+Esc -Esc");
  EXPECT_FALSE(decoder.Deadline());

  // An unfinished sequence that times out is the Esc key and then what followed it.
  EXPECT_EQ(Describe(decoder.Decode("a\x1b[", start)), "+A -A");
  // The "a" came out at once; only the bytes from Esc on were held, and "[" now counts as a typed
  // key.
  EXPECT_EQ(Describe(decoder.Decode("", start + TerminalKeyDecoder::EscapeWait)),
            "+Esc -Esc +LeftBracket -LeftBracket");
}

}  // namespace
