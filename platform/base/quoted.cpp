#include "platform/base/quoted.h"

#include <cstdint>
#include <cstdio>

namespace base {

namespace {

std::string HexEscapes(std::string_view bytes) {
  std::string text;
  for (const char byte : bytes) {
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02x",
                  static_cast<unsigned>(static_cast<uint8_t>(byte)));
    text += escape;
  }
  return text;
}

// The length of the valid UTF-8 sequence at the start of `text` (one that is not overlong, not
// a surrogate, at most U+10FFFF), or 0.
std::size_t Utf8Length(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(0);
  std::size_t length = 0;
  uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length)
    return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80)
      return 0;
    code = code << 6 | (byte(i) & 0x3F);
  }
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  if (overlong || surrogate || code > 0x10FFFF)
    return 0;
  return length;
}

// One character of `text` as it is shown, and how many bytes of `text` it takes.
std::pair<std::string, std::size_t> NextShown(std::string_view text) {
  const auto lead = static_cast<uint8_t>(text[0]);
  switch (lead) {
    case '\n':
      return {"\\n", 1};
    case '\t':
      return {"\\t", 1};
    case '\r':
      return {"\\r", 1};
    case '\\':
      return {"\\\\", 1};
    default:
      break;
  }
  if (lead < 0x20 || lead == 0x7F)
    return {HexEscapes(text.substr(0, 1)), 1};
  if (lead < 0x80)
    return {std::string(1, text[0]), 1};
  const std::size_t length = Utf8Length(text);
  if (length == 0)
    return {HexEscapes(text.substr(0, 1)), 1};
  const bool c1_control = length == 2 && lead == 0xC2 && static_cast<uint8_t>(text[1]) < 0xA0;
  const std::string_view character = text.substr(0, length);
  return {c1_control ? HexEscapes(character) : std::string(character), length};
}

}  // namespace

std::string Escaped(std::string_view text) {
  std::string shown;
  std::size_t characters = 0;
  while (!text.empty()) {
    if (characters == MaxShownCharacters)
      return shown + "...";
    auto [character, bytes] = NextShown(text);
    shown += character;
    ++characters;
    text.remove_prefix(bytes);
  }
  return shown;
}

std::string Quoted(std::string_view text) {
  // Appended rather than "\"" + Escaped(text): GCC 12 warns (-Wrestrict) of an overlap in that
  // operator+ that cannot happen.
  std::string quoted = "\"";
  quoted += Escaped(text);
  quoted += '"';
  return quoted;
}

}  // namespace base
