#pragma once
// The quoted form of a user's text inside messages: between double quotes,
// with backslash escapes (\" \\ \t \r \n \0, and \u{hex} for control, format,
// separator, unassigned, private-use and surrogate characters and for
// grapheme extenders; the plain space is kept).

#include <string>
#include <string_view>

namespace wm {

std::string quoted(std::string_view text);
// Exact-match overloads, so that an unqualified call with a std::string or a
// literal picks this writer and not std::quoted (found by argument lookup).
inline std::string quoted(const std::string& text) { return quoted(std::string_view(text)); }
inline std::string quoted(const char* text) { return quoted(std::string_view(text)); }
// One character as a character literal: between single quotes, the single
// quote escaped and the double quote kept.
std::string quoted_char(char32_t c);

}  // namespace wm
