// Text from outside (a setting's value or name, a stray argument, a path, a list of frames) as it
// may appear in a one-line message: control bytes and bytes that are not UTF-8 written as
// escapes, so that it cannot break the line or drive the terminal, and a long text cut with an
// ellipsis. Every value a message echoes goes through here, on every back end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// How many characters of a text a message shows.
inline constexpr std::size_t MaxShownCharacters = 80;

// \n, \t, \r, \\ and \xNN for other control bytes (C0, DEL, C1) and for bytes outside valid
// UTF-8; at most MaxShownCharacters characters, then "...".
std::string Escaped(std::string_view text);
// Escaped, between double quotes.
std::string Quoted(std::string_view text);

}  // namespace base
