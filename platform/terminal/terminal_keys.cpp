/*
 * Splits the bytes read from a terminal into single characters and escape sequences and turns them
 * into key taps or signal requests. Decode adds new bytes to the held ones, EscapeLength measures
 * the sequence at the front, and DecodeEscape or DecodeByte picks the key, which goes out through
 * Tap. A sequence cut short stays in held_, timed by held_since_. The caller has to call Decode
 * again once Deadline is reached, with no bytes if none came, or a lone Esc stays held.
 */
#include "platform/terminal/terminal_keys.h"

#include <charconv>
#include <csignal>

#include "platform/base/text.h"

namespace host::terminal {

namespace {

constexpr char Escape = 0x1B;
// The bytes the terminal's raw mode no longer turns into signals.
constexpr char CtrlC = 0x03;
constexpr char CtrlZ = 0x1A;
constexpr char Delete = 0x7F;
constexpr char CtrlToChar = 0x40;  // a control byte is its character minus 40h

// Modifier bits as the terminal's key sequences count them (their parameter minus one).
constexpr int ShiftBit = 1;
constexpr int AltBit = 2;
constexpr int CtrlBit = 4;

// Modifiers go down before the key and come up after it in reverse, so the receiver sees a held
// chord: modifiers 5 gives LShift, LCtrl, the key, then LCtrl and LShift released. The output
// keeps the address of `key`, so pass an entry of the key table, not a copy.
void Tap(std::vector<TerminalInput>& out, const base::PcKey& key, int modifiers) {
  // Index i must match the modifier bit 1 << i.
  static const base::PcKey* const modifier_keys[] = {base::FindKey("LShift"), base::FindKey("LAlt"),
                                                     base::FindKey("LCtrl")};
  for (int i = 0; i < 3; ++i) {
    if ((modifiers & (1 << i)) != 0)
      out.push_back({modifier_keys[i], base::KeyAction::Press});
  }
  out.push_back({&key, base::KeyAction::Press});
  out.push_back({&key, base::KeyAction::Release});
  for (int i = 2; i >= 0; --i) {
    if ((modifiers & (1 << i)) != 0)
      out.push_back({modifier_keys[i], base::KeyAction::Release});
  }
}

// `name` must be one that FindKey knows, as its result is dereferenced at once.
void TapNamed(std::vector<TerminalInput>& out, std::string_view name, int modifiers) {
  Tap(out, *base::FindKey(name), modifiers);
}

// The main-keyboard key that types `c`, with Shift when it is the key's shifted character.
void TapChar(std::vector<TerminalInput>& out, char c, int modifiers) {
  for (bool shifted : {false, true}) {
    for (const base::PcKey& key : base::AllKeys()) {
      if (!key.name.starts_with("Kp") && (shifted ? key.shifted : key.plain) == c) {
        Tap(out, key, modifiers | (shifted ? ShiftBit : 0));
        return;
      }
    }
  }
}

void DecodeByte(std::vector<TerminalInput>& out, char c, int modifiers) {
  switch (c) {
    case CtrlC:
      out.push_back({nullptr, base::KeyAction::Press, SIGINT});
      return;
    case CtrlZ:
      out.push_back({nullptr, base::KeyAction::Press, SIGTSTP});
      return;
    case '\r':
      return TapNamed(out, "Enter", modifiers);
    case '\t':
      return TapNamed(out, "Tab", modifiers);
    case '\b':
    case Delete:
      return TapNamed(out, "Backspace", modifiers);
    case Escape:
      return TapNamed(out, "Esc", modifiers);
    default:
      break;
  }
  if (c >= 0 && c < ' ') {
    char typed = static_cast<char>(c + CtrlToChar);
    // Lower case, else TapChar would find the letter as a shifted character and add a Shift: 01h
    // becomes 'A', then 'a', and goes out as Ctrl+A.
    if (typed >= 'A' && typed <= 'Z')
      typed = static_cast<char>(typed - 'A' + 'a');
    TapChar(out, typed, modifiers | CtrlBit);
  } else if (c >= ' ' && c < Delete) {
    TapChar(out, c, modifiers);
  }
}

// The key a sequence's final byte names: CSI A..D, H, F, P..S (also after ESC O).
const char* FinalKeyName(char final) {
  switch (final) {
    case 'A':
      return "Up";
    case 'B':
      return "Down";
    case 'C':
      return "Right";
    case 'D':
      return "Left";
    case 'H':
      return "Home";
    case 'F':
      return "End";
    case 'P':
      return "F1";
    case 'Q':
      return "F2";
    case 'R':
      return "F3";
    case 'S':
      return "F4";
    default:
      return nullptr;
  }
}

// The key of CSI number ~.
const char* TildeKeyName(int number) {
  struct Entry {
    int number;
    const char* name;
  };
  // Home and End have two numbers each, as terminals differ; a number not listed gives nullptr and
  // its sequence is dropped.
  static constexpr Entry entries[] = {
      {1, "Home"},     {2, "Insert"}, {3, "Delete"}, {4, "End"},  {5, "PageUp"},
      {6, "PageDown"}, {7, "Home"},   {8, "End"},    {11, "F1"},  {12, "F2"},
      {13, "F3"},      {14, "F4"},    {15, "F5"},    {17, "F6"},  {18, "F7"},
      {19, "F8"},      {20, "F9"},    {21, "F10"},   {23, "F11"}, {24, "F12"},
  };
  for (const Entry& entry : entries) {
    if (entry.number == number)
      return entry.name;
  }
  return nullptr;
}

bool IsCsiParameter(char c) {
  return c >= 0x30 && c <= 0x3F;
}
bool IsCsiIntermediate(char c) {
  return c >= 0x20 && c <= 0x2F;
}
bool IsCsiFinal(char c) {
  return c >= 0x40 && c <= 0x7E;
}

// The length of the sequence at the start of `text` (which starts with Esc), 0 while unfinished.
std::size_t EscapeLength(std::string_view text) {
  if (text.size() < 2)
    return 0;
  // The first Esc stands alone, so that the second can open a sequence of its own.
  if (text[1] == Escape)
    return 1;
  if (text[1] == 'O')
    return text.size() >= 3 ? 3 : 0;
  if (text[1] != '[')
    return 2;
  if (text.size() >= 3 && text[2] == '[')  // the Linux console's F1..F5: ESC [ [ A..E
    return text.size() >= 4 ? 4 : 0;
  std::size_t i = 2;
  while (i < text.size() && IsCsiParameter(text[i]))
    ++i;
  while (i < text.size() && IsCsiIntermediate(text[i]))
    ++i;
  if (i == text.size())
    return 0;
  // For ESC [ 1 ESC the result is 3, which leaves the second Esc to start afresh.
  return IsCsiFinal(text[i]) ? i + 1 : i;  // a broken sequence is dropped up to the odd byte
}

void DecodeCsi(std::vector<TerminalInput>& out, std::string_view parameters, char final) {
  // A field left out or unreadable keeps its 1, as from_chars leaves its target alone on failure.
  int numbers[2] = {1, 1};  // the key's number and its modifiers plus one
  std::size_t field = 0;
  for (std::string_view part : base::Split(parameters, ';')) {
    if (field < 2 && !part.empty())
      std::from_chars(part.data(), part.data() + part.size(), numbers[field]);
    ++field;
  }
  // ESC [ 1 ; 5 C has 5 - 1 = 4, so Ctrl with Right; bits above Ctrl are masked off.
  const int modifiers = (numbers[1] - 1) & (ShiftBit | AltBit | CtrlBit);
  if (final == 'Z')
    return TapNamed(out, "Tab", modifiers | ShiftBit);
  const char* name = final == '~' ? TildeKeyName(numbers[0]) : FinalKeyName(final);
  if (name != nullptr)
    TapNamed(out, name, modifiers);
}

void DecodeEscape(std::vector<TerminalInput>& out, std::string_view sequence) {
  if (sequence.size() == 1)
    return TapNamed(out, "Esc", 0);
  if (sequence[1] == 'O') {
    if (const char* name = FinalKeyName(sequence[2]))
      TapNamed(out, name, 0);
    return;
  }
  if (sequence[1] != '[')
    return DecodeByte(out, sequence[1], AltBit);
  if (sequence.size() == 4 && sequence[2] == '[') {
    if (sequence[3] >= 'A' && sequence[3] <= 'E')
      TapNamed(out, std::string("F") + static_cast<char>('1' + sequence[3] - 'A'), 0);
    return;
  }
  // The size is checked because '[' itself lies in the range of final bytes: a bare ESC [ must not
  // pass for a whole sequence.
  if (sequence.size() >= 3 && IsCsiFinal(sequence.back()))
    DecodeCsi(out, sequence.substr(2, sequence.size() - 3), sequence.back());
}

}  // namespace

std::vector<TerminalInput> TerminalKeyDecoder::Decode(std::string_view bytes,
                                                      Clock::time_point now) {
  if (held_.empty())
    held_since_ = now;
  held_ += bytes;
  std::vector<TerminalInput> out;
  std::string_view rest = held_;
  while (!rest.empty()) {
    if (rest[0] != Escape) {
      DecodeByte(out, rest[0], 0);
      rest.remove_prefix(1);
      continue;
    }
    std::size_t length = EscapeLength(rest);
    if (length == 0) {
      if (now - held_since_ < EscapeWait)
        break;
      length = 1;  // waited long enough: the Esc key, and what follows as typed on its own
    }
    DecodeEscape(out, rest.substr(0, length));
    rest.remove_prefix(length);
  }
  // Something was decoded, so what is left gets a full wait of its own.
  if (rest.size() != held_.size())
    held_since_ = now;
  // `rest` looks into held_, so it is copied to a string of its own before the assignment.
  held_ = std::string(rest);
  return out;
}

std::optional<TerminalKeyDecoder::Clock::time_point> TerminalKeyDecoder::Deadline() const {
  if (held_.empty())
    return std::nullopt;
  return held_since_ + EscapeWait;
}

}  // namespace host::terminal
