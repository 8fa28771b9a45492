#pragma once
// TOML strings written by the program itself.

#include <string>
#include <string_view>

namespace wm::toml_string {

// A TOML basic string: between double quotes, '"' and '\' escaped, \b \t \n
// \f \r, and \u00xx (lower-case hex) for the other control characters and
// DEL, which TOML does not allow raw. Other bytes are copied unchanged.
void append_basic_string(std::string& out, std::string_view text);
std::string basic_string(std::string_view text);

}  // namespace wm::toml_string
