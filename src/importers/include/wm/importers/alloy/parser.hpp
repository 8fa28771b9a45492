#pragma once
// Alloy text into its tree (wm/importers/alloy/tree.hpp).
//
// Statements are attributes (name = expression) and blocks (a dotted name, an
// optional identifier label in double quotes, a body in braces); statements of
// one list are separated by line breaks. Line comments in front of a block are
// kept with it. Expressions are read by precedence climbing and never
// evaluated. Nesting of blocks, brackets, parentheses, unary operators and "^"
// chains is bounded, so no input can exhaust the stack.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/expected.hpp"
#include "wm/importers/alloy/lexer.hpp"
#include "wm/importers/alloy/tree.hpp"

namespace wm::importers::alloy {

// Deeper nesting fails with "nesting deeper than 100 levels".
inline constexpr int kAlloyMaxNesting = 100;

// What the parser knows of one expression.
struct AlloyExpr {
    std::vector<AlloyPath> refs;       // references when there is no value; empty otherwise
    std::optional<AlloyValue> value;   // a literal, a reference or a folded negative number
    std::size_t start = 0;             // start of the first token
    std::size_t end = 0;               // end of the last token
};

// The references of an expression: its refs, or those inside its value.
std::vector<AlloyPath> expr_references(const AlloyExpr& expr);

// The state of one parse. It only moves forward.
class AlloyParser {
public:
    AlloyParser(std::string_view source, AlloyLexed lexed);

    // The statements of the file (block_body false) or of a block body, which
    // stops in front of its "}".
    Expected<std::vector<AlloyStatement>> parse_statements(bool block_body);
    Expected<AlloyExpr> parse_expression(int min_precedence);
    Expected<AlloyExpr> parse_unary();
    Expected<AlloyExpr> parse_primary();

    const AlloyToken& current() const { return tokens_[position_]; }
    // The current token, moving on; the end of input is never passed.
    const AlloyToken& advance_token();
    // Takes the one-character punctuation `p`, or fails with "expected {p}, got {}".
    Expected<AlloyToken> expect_punct(std::string_view p);
    Expected<std::string> parse_identifier();
    Error error_at_current_token(std::string message) const;

    // The line comments that lie before the first token.
    std::vector<std::string> header_comments() const;

private:
    class NestingGuard;
    Error error_at(std::size_t offset, std::string message) const;
    std::vector<std::string> take_comments(std::size_t before);
    Expected<AlloyExpr> parse_postfix(AlloyExpr e);
    Expected<AlloyExpr> parse_parenthesized(const AlloyToken& open);
    // The elements of an array, or with keyed the members of an object, up to `close`.
    Expected<AlloyExpr> parse_elements(const AlloyToken& open, std::string_view close, bool keyed);

    std::string_view source_;
    std::vector<AlloyToken> tokens_;
    std::vector<AlloyComment> comments_;
    std::size_t position_ = 0;
    std::size_t comment_cursor_ = 0;  // byte offset; comments before it are taken or lost
    std::size_t next_comment_ = 0;    // index of the first comment not yet passed
    int depth_ = 0;
};

// The tree of a whole file, or its first fault (an error carrying AlloySyntaxError).
Expected<AlloyFile> parse_alloy(std::string_view source);

// The blocks to import: the labelled blocks directly inside the first
// top-level `declare "wendlemarch"` block when there is one, otherwise the
// labelled top-level blocks; in source order. Pointers into `file`.
std::vector<const AlloyBlock*> select_component_blocks(const AlloyFile& file);

}  // namespace wm::importers::alloy
