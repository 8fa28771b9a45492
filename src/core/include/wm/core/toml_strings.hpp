#pragma once
// Keys and basic strings in TOML text, as every TOML writer of the program
// writes them (the configuration file, canonical spec documents).

#include <cstddef>
#include <string>
#include <string_view>

namespace wm::toml_strings {

// A non-empty run of ASCII letters, digits, '-' and '_': written without quotes.
bool is_bare_key(std::string_view key);

// A double-quoted basic string: \b \t \n \f \r \" \\ as short escapes, every
// other byte below 0x20, DEL and the C1 controls U+0080..U+009F as \uXXXX
// (upper-case hex); all other bytes unchanged.
void append_basic_string(std::string& out, std::string_view text);

// The key bare when it can be, else as a basic string.
void append_key(std::string& out, std::string_view key);

// Where the string that opens at `start` (a basic, literal, multi-line basic
// or multi-line literal string) ends: the offset just past its closing
// quotes; npos when it is not closed (or, single-line, a line ends first).
// Escapes are skipped, not checked.
std::size_t string_end(std::string_view text, std::size_t start);

}  // namespace wm::toml_strings
