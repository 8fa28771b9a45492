#include "wm/core/quoted.hpp"

#include <cstdio>

#include "wm/core/unicode.hpp"
#include "wm/core/utf8.hpp"

namespace wm {

namespace {

// Characters that would be invisible, confusing or break the line when shown
// as themselves: control, format, surrogate, private-use, unassigned and
// separator characters (the plain space excepted), and grapheme extenders.
bool needs_code_point_escape(char32_t c) {
    if (c == U' ') return false;
    using unicode::GeneralCategory;
    switch (unicode::general_category(c)) {
        case GeneralCategory::Cc:
        case GeneralCategory::Cf:
        case GeneralCategory::Cs:
        case GeneralCategory::Co:
        case GeneralCategory::Cn:
        case GeneralCategory::Zl:
        case GeneralCategory::Zp:
        case GeneralCategory::Zs:
            return true;
        default:
            return unicode::is_grapheme_extend(c);
    }
}

// Appends one character escaped; `quote` is the delimiter that needs a backslash.
void append_escaped(std::string& out, char32_t c, char32_t quote) {
    switch (c) {
        case U'\\': out += "\\\\"; return;
        case U'\t': out += "\\t"; return;
        case U'\r': out += "\\r"; return;
        case U'\n': out += "\\n"; return;
        case U'\0': out += "\\0"; return;
        default: break;
    }
    if (c == quote) {
        out += '\\';
        out += static_cast<char>(c);
        return;
    }
    if (needs_code_point_escape(c)) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
        out += buf;
        return;
    }
    utf8::append(out, c);
}

}  // namespace

std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    // Bytes that are not UTF-8 are shown as U+FFFD rather than passed through.
    utf8::for_each(text, [&](char32_t c, std::size_t, std::size_t) { append_escaped(out, c, U'"'); });
    out += '"';
    return out;
}

std::string quoted_char(char32_t c) {
    std::string out = "'";
    append_escaped(out, c, U'\'');
    out += '\'';
    return out;
}

}  // namespace wm
