#pragma once
// PromQL expression checks: accepts or refuses an expression as Prometheus
// 2.42 parses it (syntax, static types, label matchers, durations, the
// function table of that version) and gives the reason of a refusal.
//
//     if (auto error = wm::promql::check_promql(rule)) report(*error);
//
// The error text reads "L:C: parse error: what" (line and byte column of the
// offending place, both counted from 1). Trees nested deeper than 512 levels
// are refused, so no input can exhaust the stack.

#include <optional>
#include <string>
#include <string_view>

namespace wm::promql {

// Nothing when `text` parses as a PromQL expression, otherwise the error text.
std::optional<std::string> check_promql(std::string_view text);

}  // namespace wm::promql
