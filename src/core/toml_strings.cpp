#include "wm/core/toml_strings.hpp"

namespace wm::toml_strings {

namespace {

void append_unicode_escape(std::string& out, unsigned code) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\u00";
    out += kHex[(code >> 4) & 15];
    out += kHex[code & 15];
}

}  // namespace

bool is_bare_key(std::string_view key) {
    if (key.empty()) return false;
    for (char c : key) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

void append_basic_string(std::string& out, std::string_view text) {
    out += '"';
    std::size_t run = 0;  // start of the bytes not yet copied
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        const char* escape = nullptr;
        switch (c) {
            case '\b': escape = "\\b"; break;
            case '\t': escape = "\\t"; break;
            case '\n': escape = "\\n"; break;
            case '\f': escape = "\\f"; break;
            case '\r': escape = "\\r"; break;
            case '"': escape = "\\\""; break;
            case '\\': escape = "\\\\"; break;
            default: break;
        }
        // A C1 control is the two bytes C2 80..C2 9F in UTF-8.
        bool c1 = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                  static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (escape == nullptr && c >= 0x20 && c != 0x7F && !c1) continue;
        out.append(text.data() + run, i - run);
        if (escape != nullptr) {
            out += escape;
        } else if (c1) {
            append_unicode_escape(out, static_cast<unsigned char>(text[i + 1]));
            ++i;
        } else {
            append_unicode_escape(out, c);
        }
        run = i + 1;
    }
    out.append(text.data() + run, text.size() - run);
    out += '"';
}

void append_key(std::string& out, std::string_view key) {
    if (is_bare_key(key)) {
        out += key;
    } else {
        append_basic_string(out, key);
    }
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

}  // namespace wm::toml_strings
