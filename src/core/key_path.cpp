#include "wm/core/key_path.hpp"

#include "wm/core/quoted.hpp"
#include "wm/core/utf8.hpp"

namespace wm {

Result<KeyPath> KeyPath::parse(std::string_view text) {
    const std::string shown(text);
    const std::u32string chars = utf8::to_u32(text);
    KeyPath path;
    std::u32string current;
    bool closed_quote = false;  // the current segment was quoted and has just ended

    auto unexpected = [&](char32_t c) {
        return fail("unexpected " + quoted_char(c) + " after quoted segment in " + shown);
    };

    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (c == U'"') {
            if (closed_quote) return unexpected(c);
            if (!current.empty()) {
                current += c;  // a quote inside a bare segment is an ordinary character
                continue;
            }
            bool closed = false;
            for (++i; i < chars.size(); ++i) {
                const char32_t q = chars[i];
                if (q == U'\\') {
                    if (i + 1 == chars.size()) return fail("dangling escape");
                    current += chars[++i];
                } else if (q == U'"') {
                    closed = true;
                    break;
                } else {
                    current += q;
                }
            }
            if (!closed) return fail("unterminated quote in " + shown);
            closed_quote = true;
        } else if (c == U'.') {
            if (current.empty() && !closed_quote) return fail("empty segment in " + shown);
            path.segments.push_back(utf8::from_u32(current));
            current.clear();
            closed_quote = false;
        } else {
            if (closed_quote) return unexpected(c);
            current += c;
        }
    }
    if (current.empty() && !closed_quote) return fail("empty segment in " + shown);
    path.segments.push_back(utf8::from_u32(current));
    return path;
}

namespace {
bool is_bare(std::string_view segment) {
    if (segment.empty()) return false;
    for (char c : segment) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}
}  // namespace

std::string KeyPath::to_text() const {
    std::string out;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0) out += '.';
        out += is_bare(segments[i]) ? segments[i] : wm::quoted(segments[i]);
    }
    return out;
}

}  // namespace wm
