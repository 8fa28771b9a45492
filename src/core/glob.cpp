#include "wm/core/glob.hpp"

#include <optional>

#include "ascii_case.hpp"
#include "wm/core/utf8.hpp"

namespace wm {

Result<Glob> Glob::compile(std::string_view pattern) {
    const std::u32string chars = utf8::to_u32(pattern);
    const std::size_t n = chars.size();
    Glob glob;
    glob.pattern_ = std::string(pattern);
    auto& tokens = glob.tokens_;

    std::size_t i = 0;
    while (i < n) {
        const char32_t c = chars[i];
        if (c == U'*') {
            if (tokens.empty() || tokens.back().type != GlobToken::Type::AnyRun) {
                tokens.push_back(GlobToken{GlobToken::Type::AnyRun, 0, {}, false});
            }
            ++i;
        } else if (c == U'?') {
            tokens.push_back(GlobToken{GlobToken::Type::AnyChar, 0, {}, false});
            ++i;
        } else if (c == U'\\') {
            if (i + 1 >= n) return fail("trailing backslash");
            tokens.push_back(GlobToken{GlobToken::Type::Literal, chars[i + 1], {}, false});
            i += 2;
        } else if (c == U'[') {
            GlobToken cls{GlobToken::Type::Class, 0, {}, false};
            ++i;
            if (i < n && chars[i] == U'!') {
                cls.negated = true;
                ++i;
            }
            bool first_item = true;
            bool closed = false;
            while (i < n) {
                if (chars[i] == U']' && !first_item) {
                    closed = true;
                    ++i;
                    break;
                }
                first_item = false;
                char32_t lo = chars[i];
                if (lo == U'\\') {
                    if (i + 1 >= n) return fail("trailing backslash");
                    lo = chars[++i];
                }
                ++i;
                if (i + 1 < n && chars[i] == U'-' && chars[i + 1] != U']') {
                    i += 1;
                    char32_t hi = chars[i];
                    if (hi == U'\\') {
                        if (i + 1 >= n) return fail("trailing backslash");
                        hi = chars[++i];
                    }
                    ++i;
                    if (hi < lo) {
                        return fail("reversed range " + utf8::encode(lo) + "-" + utf8::encode(hi));
                    }
                    cls.ranges.emplace_back(lo, hi);
                } else {
                    cls.ranges.emplace_back(lo, lo);
                }
            }
            if (!closed) return fail("unterminated [");
            tokens.push_back(std::move(cls));
        } else {
            tokens.push_back(GlobToken{GlobToken::Type::Literal, c, {}, false});
            ++i;
        }
    }
    return glob;
}

namespace {

using detail::ascii_lower;

// The other ASCII case of a letter, or nothing.
std::optional<char32_t> ascii_counterpart(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c >= U'a' && c <= U'z') return c - 32;
    return std::nullopt;
}

bool in_ranges(const GlobToken& token, char32_t c) {
    for (const auto& [lo, hi] : token.ranges) {
        if (lo <= c && c <= hi) return true;
    }
    return false;
}

bool token_matches(const GlobToken& token, char32_t c, bool fold) {
    switch (token.type) {
        case GlobToken::Type::Literal:
            return fold ? ascii_lower(token.literal) == ascii_lower(c) : token.literal == c;
        case GlobToken::Type::AnyChar:
            return true;
        case GlobToken::Type::AnyRun:
            return false;
        case GlobToken::Type::Class: {
            bool hit = in_ranges(token, c);
            if (!hit && fold) {
                if (auto other = ascii_counterpart(c)) hit = in_ranges(token, *other);
            }
            return hit != token.negated;
        }
    }
    return false;
}

}  // namespace

bool Glob::matches(std::string_view text, bool ascii_case_insensitive) const {
    // Walks the text by byte offset, decoding one character at a time; the
    // only backtracking point is the most recent '*'.
    const std::size_t nt = tokens_.size();
    std::size_t i = 0;
    std::size_t j = 0;
    bool have_star = false;
    std::size_t star_i = 0;
    std::size_t star_j = 0;

    while (j < text.size()) {
        if (i < nt && tokens_[i].type == GlobToken::Type::AnyRun) {
            have_star = true;
            star_i = i;
            star_j = j;
            ++i;
            continue;
        }
        const utf8::Decoded c = utf8::decode(text, j);
        const char32_t ch = c.ok ? c.code_point : char32_t{0xFFFD};
        if (i < nt && token_matches(tokens_[i], ch, ascii_case_insensitive)) {
            ++i;
            j += c.length;
        } else if (have_star) {
            star_j += utf8::decode(text, star_j).length;
            i = star_i + 1;
            j = star_j;
        } else {
            return false;
        }
    }
    while (i < nt && tokens_[i].type == GlobToken::Type::AnyRun) ++i;
    return i == nt;
}

}  // namespace wm
