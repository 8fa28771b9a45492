#pragma once
// TOML strings and keys written by the program itself, and where a string
// ends in TOML text.

#include <cstddef>
#include <string>
#include <string_view>

namespace wm::toml_string {

// A TOML basic string: between double quotes, '"' and '\' escaped, \b \t \n
// \f \r, and \u00xx (lower-case hex) for the other control characters and
// DEL, which TOML does not allow raw. Other bytes are copied unchanged.
void append_basic_string(std::string& out, std::string_view text);
std::string basic_string(std::string_view text);

// The basic string of canonical spec texts, whose bytes are a contract: the
// same escapes, but \u00XX with upper-case hex, and the C1 controls
// U+0080..U+009F escaped as well.
void append_canonical_basic_string(std::string& out, std::string_view text);

// A non-empty run of ASCII letters, digits, '-' and '_': a key written without quotes.
bool is_bare_key(std::string_view key);

// Where the string that opens at `start` (a basic, literal, multi-line basic
// or multi-line literal string) ends: the offset just past its closing
// quotes; npos when it is not closed (or, single-line, a line ends first).
// Escapes are skipped, not checked.
std::size_t string_end(std::string_view text, std::size_t start);

}  // namespace wm::toml_string
