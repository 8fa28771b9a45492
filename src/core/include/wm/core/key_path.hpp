#pragma once
// Dotted key paths: keys joined by ".", a key with other characters than
// letters, digits, '-' and '_' written in double quotes. Inside quotes a
// backslash takes the next character unchanged.

#include <string>
#include <string_view>
#include <vector>

#include "wm/core/result.hpp"

namespace wm {

struct KeyPath {
    std::vector<std::string> segments;  // never empty once parsed

    // Errors: "unterminated quote in {}", "dangling escape", "empty segment in {}",
    // "unexpected {} after quoted segment in {}" ({} is the whole input).
    static Result<KeyPath> parse(std::string_view text);

    // Bare where a segment is non-empty ASCII letters, digits, '-' and '_';
    // every other segment in quoted form. Segments joined by ".".
    std::string to_text() const;

    bool operator==(const KeyPath&) const = default;
};

}  // namespace wm
