#pragma once
// The test-script lexer: a test script's JavaScript text as a flat list of
// tokens, each with the line it starts on. It is no full JavaScript tokenizer:
// identifiers, single punctuation characters ("?." is the one pair) and quoted
// strings keep their text; numbers, regular-expression literals and the pieces
// of template literals are tokens without text. White space and comments are
// skipped, and lines are counted right across strings, comments and templates.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/error.hpp"
#include "wm/core/expected.hpp"

namespace wm::runner {

enum class ScriptTokenKind {
    Ident,  // an identifier or keyword, as written
    Punct,  // one punctuation character, or "?."
    Str,    // a single- or double-quoted string: its decoded contents
    Other,  // a number, a regular expression, or one piece of a template
};

struct ScriptToken {
    ScriptTokenKind kind = ScriptTokenKind::Other;
    std::string text;  // empty for Other
    std::uint32_t line = 1;

    bool is_punct(std::string_view p) const { return kind == ScriptTokenKind::Punct && text == p; }
    bool is_ident(std::string_view name) const { return kind == ScriptTokenKind::Ident && text == name; }
    bool operator==(const ScriptToken&) const = default;
};

using ScriptTokens = std::vector<ScriptToken>;

// The payload of a lexer error: the line of the problem. The error's message
// is "unterminated string", "unterminated template literal" or "unterminated
// regular expression".
class ScriptLexError : public ErrorPayload {
public:
    explicit ScriptLexError(std::uint32_t line) : line(line) {}
    std::uint32_t line;
};

// The line of a lexer error (1 when the error carries none).
std::uint32_t lex_error_line(const Error& error);

// The tokens of a script (UTF-8; invalid sequences are read as U+FFFD), or
// the first problem found.
Expected<ScriptTokens> tokenize_test_script(std::string_view script);

}  // namespace wm::runner
