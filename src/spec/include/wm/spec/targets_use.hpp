#pragma once
// Template parameters filled from a target set: a use's parameter value
// written as { targets = "<set>", where = { attr = "x" | { label = "k" } },
// format = "{address}:{port}" } names the set, filters its targets by their
// attributes and says how each target is written out.
//
//     if (auto use = read_targets_use(value)) {
//         if (!*use) report((*use).error().message());
//         else for (const WhereCondition& c : (*use)->where) ...
//     }

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/expected.hpp"
#include "wm/core/json_fwd.hpp"

namespace wm::spec {

// One piece of a format text: a literal text or a field name.
struct FormatSegment {
    bool is_field = false;
    std::string text;  // the literal (never empty) or the field's name

    bool operator==(const FormatSegment&) const = default;
};

// A format text read into pieces; adjacent literal characters form one piece
// and at least one piece is a field.
struct FormatTemplate {
    std::vector<FormatSegment> segments;

    bool operator==(const FormatTemplate&) const = default;
};

// One entry of `where`: the target's attribute must equal `value`, or, with
// `is_label`, the value of the host label `value`.
struct WhereCondition {
    std::string attribute;
    bool is_label = false;
    std::string value;

    bool operator==(const WhereCondition&) const = default;
};

struct TargetsUse {
    std::string targets;               // the Targets object's name
    std::vector<WhereCondition> where;  // in key order; empty when absent
    FormatTemplate format;             // "{address}" when absent

    bool operator==(const TargetsUse&) const = default;
};

// Nothing when the value is no target-set use (not a table, or a table
// without `targets`); otherwise the use, or the one refusal that describes
// the first problem: "unknown key {quoted} (targets, where, format)",
// "targets names a target set", "where is a table of attribute = value",
// "where.{key} is a string or { label = \"<key>\" }", "format is a string",
// or the refusal of parse_format_template.
std::optional<Expected<TargetsUse>> read_targets_use(const Json& value);

// "{{" and "}}" stand for braces, "{name}" for a field (a name of 1 to 63
// bytes of [a-z][a-z0-9_]*). Refusals (the first problem from the left):
// "format {quoted}: unterminated {", "format {quoted}: {name} is not a field",
// "format {quoted}: a single } (write }})", "format {quoted} names no field".
Expected<FormatTemplate> parse_format_template(std::string_view text);

}  // namespace wm::spec
