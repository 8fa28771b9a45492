#pragma once
// The Logstash pipeline configuration parser.
//
// parse_lscl_config reads one file's text into its tree (tree.hpp), then runs
// the configuration checks over it (duplicate plugin ids, differing codecs,
// quoted plugin names, repeated hash keys, malformed numbers, xor/nand mixed
// with other operators, a regexp match without a selector on its left).
//
// A syntax error names every text that was expected at the furthest point the
// parser reached: "Expected one of "#", "}", [ \t\r\n] at line 3, column 9".
// Nesting (conditionals, parenthesised groups, arrays, hashes, plugins written
// as values, method calls) deeper than kLsclMaxNesting levels fails with
// "nesting deeper than 100 levels", so no input can exhaust the stack.
//
// On failure the wm::Error's message is the display text and its payload the
// LsclParseError (find it with error.find_payload<LsclParseError>()).

#include <cstddef>
#include <string>
#include <string_view>

#include "wm/core/error.hpp"
#include "wm/core/expected.hpp"
#include "wm/importers/logstash/tree.hpp"

namespace wm::importers::logstash {

inline constexpr std::size_t kLsclMaxNesting = 100;

struct LsclParseError : ErrorPayload {
    std::string message;
    std::size_t line = 1;    // from 1
    std::size_t column = 1;  // from 1, in characters
    std::size_t offset = 0;  // byte offset, at most the text length

    // "{message} at line {line}, column {column}".
    std::string display() const;
    // A wm::Error with the display text as its message and a copy of this
    // error as its payload.
    Error to_error() const;
};

// `support_escapes` changes nothing of what parses; the duplicate-id check
// compares string ids after escape processing when it is set.
Expected<LsclConfig> parse_lscl_config(std::string_view text, bool support_escapes);

// An error at a byte offset of `text`: line and column of the character that
// holds the offset (the offset is clamped to the text's length).
LsclParseError lscl_error_at(std::string_view text, std::size_t offset, std::string message);

}  // namespace wm::importers::logstash
