#pragma once
// Quoting of input text inside error messages. Control characters and bytes
// that are not UTF-8 are written as escapes, so a message never carries them.

#include <string>
#include <string_view>

namespace wm::promql::detail {

// "x{a=\"b\"}": the text between double quotes, escaped.
std::string quote_text(std::string_view text);
// The text with control characters and broken UTF-8 escaped; with a `quote`
// character, that character and the backslash are escaped as well.
std::string escape_text(std::string_view text, char quote = 0);
// "'q'": one character between single quotes, escaped; "EOF" for the end.
std::string quote_rune(int code_point);
// "L:C: parse error: what", with the line and byte column of `pos`.
std::string format_error(std::string_view input, std::size_t pos, std::string_view message);

}  // namespace wm::promql::detail
