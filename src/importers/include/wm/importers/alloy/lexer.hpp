#pragma once
// Alloy configuration text as tokens.
//
// One left-to-right pass turns a whole `.alloy` file into a flat token list
// (always ending in one end-of-input token) and the list of its line comments;
// block comments are dropped. The pass stops at the first fault. Every fault of
// the Alloy syntax, the lexer's and the parser's, is an AlloySyntaxError: a
// message with the line and column it points at, shown as "{line}:{column}:
// {message}".

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wm/core/error.hpp"
#include "wm/core/expected.hpp"

namespace wm::importers::alloy {

enum class AlloyTokenKind {
    Identifier,   // any name; "true", "false" and "null" included
    String,       // a quoted string with its escapes resolved, or a raw string
    Number,       // the literal exactly as written
    Punctuation,  // an operator, bracket or separator
    EndOfInput,
};

struct AlloyToken {
    AlloyTokenKind kind = AlloyTokenKind::EndOfInput;
    // The identifier's or number's text, the decoded string, the punctuation
    // text; empty for the end of input.
    std::string text;
    std::size_t start = 0;  // byte offset of the first byte
    std::size_t end = 0;    // byte offset behind the last byte
    // A line feed lies between the previous token and this one (one inside a
    // block comment counts). True for the first token and the end of input.
    bool newline_before = false;

    bool is_punct(std::string_view p) const { return kind == AlloyTokenKind::Punctuation && text == p; }
    bool operator==(const AlloyToken&) const = default;
};

// A line comment: where its first slash is, and its text behind the two
// slashes with one leading space and all trailing white space removed.
struct AlloyComment {
    std::size_t offset = 0;
    std::string text;

    bool operator==(const AlloyComment&) const = default;
};

struct AlloyLexed {
    std::vector<AlloyToken> tokens;
    std::vector<AlloyComment> comments;
};

// A fault of the Alloy syntax. Carried as the payload of the wm::Error that
// lex_alloy and parse_alloy return; that error's message is to_string().
class AlloySyntaxError final : public ErrorPayload {
public:
    AlloySyntaxError(std::string message, std::uint32_t line, std::uint32_t column)
        : message(std::move(message)), line(line), column(column) {}

    std::string message;
    std::uint32_t line = 1;    // from 1
    std::uint32_t column = 1;  // from 1, counted in characters

    // "{line}:{column}: {message}".
    std::string to_string() const;
    // A plain error with to_string() as its message and a copy of this as its payload.
    Error to_error() const;
};

// The error at a byte offset of the source: line and column of the character
// the offset falls in (an offset past the end points behind the last character).
AlloySyntaxError syntax_error_at(std::string_view source, std::size_t offset, std::string message);

Expected<AlloyLexed> lex_alloy(std::string_view source);

// How a token is named in messages: an identifier's or number's own text,
// "a string", the punctuation text, or "end of file".
std::string describe_token(const AlloyToken& token);

// A letter (Alphabetic) or "_", then letters, digits (Nd, Nl, No) and "_".
bool is_alloy_identifier(std::string_view text);

}  // namespace wm::importers::alloy
