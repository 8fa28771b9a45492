#pragma once
// Byte classes that several kinds' rules share for the names and key pieces
// they check.

#include <string_view>

namespace wm::spec::char_classes {

inline bool is_lower_digit_underscore(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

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
