#pragma once
// The double-quoted string form that JSON and TOML basic strings share: '"'
// and '\' escaped, \b \t \n \f \r, and \u00xx (lower-case hex) for the other
// control characters; TOML wants DEL escaped too.

#include <string>
#include <string_view>

namespace wm::detail {

void append_escaped_string(std::string& out, std::string_view text, bool escape_del);

}  // namespace wm::detail
