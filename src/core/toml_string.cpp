#include "wm/core/toml_string.hpp"

#include "string_escapes.hpp"

namespace wm::toml_string {

void append_basic_string(std::string& out, std::string_view text) {
    detail::append_escaped_string(out, text, detail::EscapeStyle::Toml);
}

std::string basic_string(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    append_basic_string(out, text);
    return out;
}

void append_canonical_basic_string(std::string& out, std::string_view text) {
    detail::append_escaped_string(out, text, detail::EscapeStyle::CanonicalToml);
}

bool is_bare_key(std::string_view key) {
    if (key.empty()) return false;
    for (char c : key) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

std::size_t string_end(std::string_view text, std::size_t start) {
    constexpr std::size_t npos = std::string_view::npos;
    if (start >= text.size()) return npos;
    const char quote = text[start];
    const bool basic = quote == '"';
    const char triple[] = {quote, quote, quote};
    const std::string_view closing(triple, 3);
    std::size_t i = start;
    if (text.substr(start, 3) == closing) {
        i += 3;
        for (;;) {
            // Long texts (scripts) are crossed a quote or backslash at a time.
            std::size_t next = basic ? text.find_first_of("\"\\", i) : text.find(quote, i);
            if (next == npos) return npos;
            if (text[next] == '\\') {
                i = next + 2;
                continue;
            }
            if (text.substr(next, 3) == closing) {
                i = next + 3;
                // Up to two more quotes end the content.
                for (int k = 0; k < 2 && i < text.size() && text[i] == quote; ++k) ++i;
                return i;
            }
            i = next + 1;
        }
    }
    for (++i; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n') return npos;
        if (basic && c == '\\') {
            ++i;
            continue;
        }
        if (c == quote) return i + 1;
    }
    return npos;
}

}  // namespace wm::toml_string
