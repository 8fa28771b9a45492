#pragma once
// Keys and basic strings in TOML text, as every TOML writer of the program
// writes them (the configuration file, canonical spec documents).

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

}  // namespace wm::toml_strings
