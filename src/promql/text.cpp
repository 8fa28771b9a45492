#include "text.hpp"

#include <cstdint>

#include "wm/core/utf8.hpp"

namespace wm::promql::detail {
namespace {

void append_hex(std::string& out, std::uint32_t value, int digits) {
    static const char* hex = "0123456789abcdef";
    for (int i = digits - 1; i >= 0; --i) out += hex[(value >> (4 * i)) & 0xF];
}

// Writes one character; `quote` (when not 0) and the backslash are escaped,
// and so are control characters always.
void append_escaped(std::string& out, char32_t c, char quote) {
    if (quote == 0 && c == '\\') {
        out += '\\';
        return;
    }
    switch (c) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\v': out += "\\v"; return;
    case '\\': out += "\\\\"; return;
    default: break;
    }
    if (quote != 0 && c == static_cast<char32_t>(quote)) {
        out += '\\';
        out += quote;
        return;
    }
    // C0 and C1 controls, DEL, and the bidirectional controls are escaped.
    bool control = c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0x200E && c <= 0x200F) ||
                   (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
    if (!control) {
        utf8::append(out, c);
    } else if (c <= 0xFF) {
        out += "\\x";
        append_hex(out, c, 2);
    } else {
        out += "\\u";
        append_hex(out, c, 4);
    }
}

}  // namespace

std::string quote_text(std::string_view text) { return "\"" + escape_text(text, '"') + "\""; }

std::string escape_text(std::string_view text, char quote) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        utf8::Decoded d = utf8::decode(text, pos);
        if (d.ok) {
            append_escaped(out, d.code_point, quote);
        } else {
            for (std::size_t i = 0; i < d.length; ++i) {
                out += "\\x";
                append_hex(out, static_cast<unsigned char>(text[pos + i]), 2);
            }
        }
        pos += d.length;
    }
    return out;
}

std::string quote_rune(int code_point) {
    if (code_point < 0) return "EOF";
    std::string out = "'";
    append_escaped(out, static_cast<char32_t>(code_point), '\'');
    out += '\'';
    return out;
}

std::string format_error(std::string_view input, std::size_t pos, std::string_view message) {
    if (pos > input.size()) pos = input.size();
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < pos; ++i) {
        if (input[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    std::string out = std::to_string(line) + ":" + std::to_string(pos - line_start + 1) + ": parse error: ";
    out += message;
    return out;
}

}  // namespace wm::promql::detail
