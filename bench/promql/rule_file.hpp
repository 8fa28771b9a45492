#pragma once
// The expressions of a Prometheus rule file (groups of recording and alerting
// rules, YAML), in file order.

#include <string>
#include <vector>

namespace wm::promql {

struct RuleExpression {
    std::string group;
    std::size_t index = 0;  // 1-based within its group, as promtool counts
    std::string expr;
};

// Throws std::runtime_error when the file cannot be read or is no rule file.
std::vector<RuleExpression> read_rule_expressions(const std::string& path);

}  // namespace wm::promql
