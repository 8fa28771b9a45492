#include "wm/core/toml_string.hpp"

#include "string_escapes.hpp"

namespace wm::toml_string {

void append_basic_string(std::string& out, std::string_view text) { detail::append_escaped_string(out, text, true); }

std::string basic_string(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    append_basic_string(out, text);
    return out;
}

}  // namespace wm::toml_string
