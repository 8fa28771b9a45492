#pragma once
// MIB module text as tokens, and the clause values of one definition.
//
// The reader is a lenient scanner, not an ASN.1 grammar: it knows words,
// quoted texts and a handful of symbols, and drops everything else. Comments
// run from "--" to the end of the line or to the next "--".

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wm::importers::mib {

enum class MibTokenKind { Word, Quoted, Symbol };

// One token. `text` views into the text that was read (a quoted text without
// its quotes); a binary or hexadecimal literal such as '00'H is the word "''".
struct MibToken {
    MibTokenKind kind = MibTokenKind::Word;
    std::string_view text;

    bool operator==(const MibToken&) const = default;
};

std::vector<MibToken> tokenize_mib(std::string_view text);

bool is_word(const MibToken& token, std::string_view text);
bool is_symbol(const MibToken& token, std::string_view text);
// True exactly for the symbol "::=".
bool is_assignment_token(const MibToken& token);

// The value of the clause that starts with the word `keyword` among a
// definition's clause tokens: the tokens after it up to the next clause
// keyword outside brackets. Nothing when the keyword does not occur.
std::optional<std::span<const MibToken>> find_clause(std::span<const MibToken> clause, std::string_view keyword);

// Every word except IMPLIED, in order (the names of an INDEX or AUGMENTS).
std::vector<std::string> collect_index_names(std::span<const MibToken> tokens);

// The tokens of a SYNTAX value as one line: "INTEGER { up(1), down(2) }",
// "OCTET STRING (SIZE (0..255))", "Integer32 (1..10 | 20..30)".
std::string syntax_text(std::span<const MibToken> tokens);

// The clause values the object list needs.
struct MibClauses {
    std::optional<std::string> syntax;
    std::optional<std::string> access;  // MAX-ACCESS, or ACCESS without one
    std::optional<std::string> units;
    std::optional<std::string> description;  // white space runs made single spaces
    std::vector<std::string> index;
    std::vector<std::string> augments;
};

MibClauses read_mib_clauses(std::span<const MibToken> clause);

}  // namespace wm::importers::mib
