#pragma once
// The syntax tree the parser builds and the type check walks. It stays inside
// the library: callers only learn whether an expression parses.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lexer.hpp"

namespace wm::promql::detail {

// Deepest tree accepted; deeper input is refused before it can exhaust the
// stack of the recursive parts of the parser and the check.
inline constexpr int kMaxDepth = 512;

enum class ValueType { None, Scalar, Vector, Matrix, String };

// How types are named in messages ("range vector").
const char* type_name(ValueType t);

struct Function {
    const char* name;
    std::vector<ValueType> arg_types;
    int variadic;  // 0: fixed; n > 0: up to n more; -1: any number more
    ValueType return_type;
};

// The function of that name, or null.
const Function* find_function(std::string_view name);

struct Matcher {
    std::string label;
    std::string value;
    Tok op = Tok::Assign;
    bool matches_empty = false;
};

enum class Card { OneToOne, ManyToOne, OneToMany, ManyToMany };

struct Node;
using NodePtr = std::unique_ptr<Node>;

enum class Kind { Number, String, VectorSelector, MatrixSelector, Subquery, Paren, Unary, Binary, Call, Aggregate };

struct Node {
    Kind kind;
    std::size_t pos = 0;  // where messages about this node point
    int depth = 1;
    std::vector<NodePtr> children;

    // Vector selectors.
    std::string name;
    std::vector<Matcher> matchers;
    // Vector selectors and subqueries (a range selector keeps them on its
    // vector selector).
    std::int64_t offset = 0;
    bool at_timestamp = false;  // "@ 1700000000"
    bool at_start_end = false;  // "@ start()", "@ end()"

    // Unary, binary and aggregation operators.
    Tok op = Tok::EndOfInput;
    std::size_t op_pos = 0;
    bool return_bool = false;
    bool matching_on = false;
    std::vector<std::string> matching_labels;
    std::vector<std::string> include_labels;
    Card card = Card::OneToOne;

    // Calls.
    const Function* function = nullptr;

    Node(Kind k, std::size_t p) : kind(k), pos(p) {}
};

// Sets the depth of a node from its children; throws Failure when the tree
// grows deeper than kMaxDepth.
void update_depth(Node& n);

// The parsed tree of an expression; throws Failure on a syntax error.
NodePtr parse_expression(std::string_view input);

// The static checks that run on a complete tree; throws Failure.
void check_types(const Node& root);

}  // namespace wm::promql::detail
