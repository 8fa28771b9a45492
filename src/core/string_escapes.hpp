#pragma once
// The double-quoted string form that JSON and TOML basic strings share: '"'
// and '\' escaped, \b \t \n \f \r, and \u00xx for the other control
// characters. The styles differ only in what else is escaped and in the case
// of the hex digits.

#include <string>
#include <string_view>

namespace wm::detail {

enum class EscapeStyle {
    Json,           // C0 controls as \u00xx, lower-case hex
    Toml,           // the same, and DEL (TOML does not allow it raw)
    CanonicalToml,  // C0 controls, DEL and the C1 controls U+0080..U+009F as \u00XX, upper-case hex
};

void append_escaped_string(std::string& out, std::string_view text, EscapeStyle style);

}  // namespace wm::detail
