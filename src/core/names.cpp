#include "wm/core/names.hpp"

#include "wm/core/unicode.hpp"
#include "wm/core/utf8.hpp"

namespace wm {

namespace {
bool is_lower_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool is_word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
}  // namespace

bool is_word_identifier(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (!is_word_char(c)) return false;
    }
    return true;
}

bool is_valid_object_name(SpecKind kind, std::string_view name) {
    if (kind == SpecKind::Secret) return is_word_identifier(name);
    if (name.empty() || name.size() > 253) return false;
    if (!is_lower_alnum(name.front()) || !is_lower_alnum(name.back())) return false;
    for (char c : name) {
        if (!is_lower_alnum(c) && c != '-' && c != '.') return false;
    }
    return true;
}

bool is_team_slug(std::string_view text) {
    if (text.empty() || text.size() > 63 || !is_lower_alnum(text.front())) return false;
    for (char c : text) {
        if (!is_lower_alnum(c) && c != '-') return false;
    }
    return true;
}

bool is_valid_label_value(std::string_view text) {
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        utf8::Decoded d = utf8::decode(text, pos);
        if (!d.ok) return false;
        if (++count > 256) return false;
        if (unicode::is_control(d.code_point)) return false;
        pos += d.length;
    }
    return true;
}

}  // namespace wm
