#pragma once
// Glob patterns over characters (not bytes): literals, '?', '*', bracketed
// classes ("[a-c]", "[!x]") and backslash escapes. No path semantics.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wm/core/result.hpp"

namespace wm {

struct GlobToken {
    enum class Type { Literal, AnyChar, AnyRun, Class };
    Type type = Type::Literal;
    char32_t literal = 0;                              // Literal
    std::vector<std::pair<char32_t, char32_t>> ranges;  // Class: inclusive (first, last)
    bool negated = false;                              // Class

    bool operator==(const GlobToken&) const = default;
};

class Glob {
public:
    // Errors: "unterminated [", "trailing backslash", "reversed range {}-{}".
    static Result<Glob> compile(std::string_view pattern);

    // Whether the whole text matches the whole pattern. With
    // ascii_case_insensitive, A-Z and a-z are taken as equal (nothing else).
    bool matches(std::string_view text, bool ascii_case_insensitive = false) const;

    const std::string& pattern() const { return pattern_; }
    const std::vector<GlobToken>& tokens() const { return tokens_; }

    bool operator==(const Glob& other) const { return pattern_ == other.pattern_; }

private:
    std::string pattern_;
    std::vector<GlobToken> tokens_;
};

}  // namespace wm
