#pragma once
// Byte classes that several kinds' rules share for the names and key pieces
// they check.

#include <string_view>

namespace wm::spec::char_classes {

inline bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

inline bool is_lower_digit_underscore(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

// Non-empty [A-Za-z_][A-Za-z0-9_]*: a label name, an environment variable's
// name. (Test parameter names allow '$' as well: see run_checks.hpp.)
inline bool is_plain_identifier(std::string_view text) {
    if (text.empty() || is_ascii_digit(text.front())) return false;
    for (char c : text) {
        if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != '_') return false;
    }
    return true;
}

// Non-empty a-z, 0-9 and '_'.
inline bool is_lower_snake(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (!is_lower_digit_underscore(c)) return false;
    }
    return true;
}

// Non-empty a-z, 0-9, '_' and '-'.
inline bool is_name_piece(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (!is_lower_digit_underscore(c) && c != '-') return false;
    }
    return true;
}

}  // namespace wm::spec::char_classes
