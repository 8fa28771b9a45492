#pragma once
// Parsed conditions of `if` and `else if` clauses. They are not part of the
// tree the parser returns: the parser keeps them in a table keyed by the
// condition's offset for the checks, and drops the table when it returns.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace wm::importers::logstash {

enum class LsclRvalueKind { String, Number, Selector, Array, MethodCall, Regexp };

// One operand. Only numbers keep their content (for the number check).
struct LsclRvalue {
    LsclRvalueKind kind = LsclRvalueKind::String;
    std::string number;       // the number as written, for kind Number
    std::size_t offset = 0;   // where the operand starts
};

struct LsclCondition;

enum class LsclExpressionKind { Group, NotGroup, NotSelector, Membership, Comparison, RegexMatch, Value };

struct LsclExpression {
    LsclExpressionKind kind = LsclExpressionKind::Value;
    std::unique_ptr<LsclCondition> group;  // Group, NotGroup
    LsclRvalue left;                       // Membership, Comparison, RegexMatch, Value
    LsclRvalue right;                      // Membership, Comparison
};

struct LsclCondition {
    std::vector<LsclExpression> expressions;  // at least one
    std::vector<std::string_view> operators;  // "and", "or", "xor", "nand"; i joins i and i+1
    std::size_t offset = 0;
};

using LsclConditionTable = std::unordered_map<std::size_t, LsclCondition>;

}  // namespace wm::importers::logstash
