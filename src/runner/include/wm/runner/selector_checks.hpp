#pragma once
// Checks of the selector arguments of test-API calls (`app.click(sel)` and
// the like), and the navigation helpers over bracketed token ranges that the
// script check uses. Everything works on the lexer's tokens; nothing is
// evaluated.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wm/runner/script_lexer.hpp"
#include "wm/runner/test_kind.hpp"

namespace wm::runner {

// Tokens [begin, end).
struct TokenRange {
    std::size_t begin = 0;
    std::size_t end = 0;

    bool empty() const { return begin >= end; }
    bool operator==(const TokenRange&) const = default;
};

// What a selector check is about: the call's method and the test it is in.
struct SelectorCall {
    std::string_view method;
    TestKind kind = TestKind::UnspecifiedTest;
    // The test's file names; null when the check has no context.
    const std::vector<std::string>* files = nullptr;
};

// Checks one selector argument of an `app` call on line `line`; appends its
// messages.
void check_selector_argument(const ScriptTokens& tokens, TokenRange argument, std::uint32_t line,
                             const SelectorCall& call, std::vector<std::string>& messages);

// Checks one selector (a CSS string, an object, or, when nested in a selector
// array, a forbidden inner array); messages carry `line`.
void check_selector_value(const ScriptTokens& tokens, TokenRange selector, std::uint32_t line, bool nested,
                          const SelectorCall& call, std::vector<std::string>& messages);

// Whether there is a token at i and it is punctuation with one of the texts.
bool punct_at(const ScriptTokens& tokens, std::size_t i, std::initializer_list<std::string_view> texts);

// Calls f(index, depth) for each token after the bracket at `open` up to its
// closing bracket (excluded), depth 1 being directly inside; stops early when
// f returns false.
template <class F>
void for_each_inside_bracket(const ScriptTokens& tokens, std::size_t open, F&& f) {
    std::size_t depth = 1;
    for (std::size_t j = open + 1; j < tokens.size(); ++j) {
        const ScriptToken& t = tokens[j];
        const bool closes = t.is_punct(")") || t.is_punct("]") || t.is_punct("}");
        if (closes && --depth == 0) return;
        if (!f(j, depth)) return;
        if (t.is_punct("(") || t.is_punct("[") || t.is_punct("{")) ++depth;
    }
}

// The index of the bracket that closes the one at `open`; bracket kinds are
// not matched against each other.
std::optional<std::size_t> find_closing_bracket(const ScriptTokens& tokens, std::size_t open);

// The pieces between the bracket at `open` and its closing bracket, split at
// top-level commas; empty pieces are left out, and so is an unfinished last
// piece when the bracket is never closed.
std::vector<TokenRange> split_top_level(const ScriptTokens& tokens, std::size_t open);

// Whether the range starts with the bracket `open` ("[" or "{") and ends with
// the bracket that closes it.
bool is_bracketed(const ScriptTokens& tokens, TokenRange range, std::string_view open);

// The top-level property names of the object literal whose "{" is at `open`,
// shorthand properties included.
std::vector<std::string> object_literal_keys(const ScriptTokens& tokens, std::size_t open);

// The string value of the first top-level property `name` of the object
// literal at `open` whose value is exactly one string.
std::optional<std::string> object_literal_string(const ScriptTokens& tokens, std::size_t open,
                                                 std::string_view name);

}  // namespace wm::runner
