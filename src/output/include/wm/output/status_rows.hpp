#pragma once
// Status rows and summary cells: table rows and one-line texts built from one
// element of a reply. Every missing or mistyped member has a fixed fallback
// text; nothing here fails. Callers own the headers and the layout
// (format_table).

#include <string>
#include <string_view>
#include <vector>

#include "wm/core/json_fwd.hpp"
#include "wm/output/table.hpp"

namespace wm::output {

// RUN, SUITE, RESULT, ENV, SOURCE, REVISION, REF, CASES, FLAKY, BY, CREATED.
TableRow suite_run_row(const Json& item);
// "result" when it is a string, else "state" when it is a string, else "-".
std::string suite_run_status_text(const Json& run);
// The requester's display name, "schedule" for a scheduled run, else "-".
std::string suite_run_requester_text(const Json& run);

// "CS-{}" with the element's compact JSON.
std::string change_set_ref_text(const Json& element);

// KEY, ADDRESS, NAME and one cell per attribute key.
TableRow target_entry_row(const Json& entry, const std::vector<std::string>& attr_keys);
std::vector<std::string> target_attr_cells(const Json& entry, const std::vector<std::string>& attr_keys);

// One cell per grouping key, then the count (or agents).
TableRow impact_group_row(const Json& group, const std::vector<std::string>& keys);

// NAME, OID, KIND, SYNTAX, ACCESS, UNITS of a MIB object in its JSON form;
// absent texts give empty cells.
TableRow mib_object_row(const Json& object);

// "{key}: {before} → {after}" per label ("–" for a missing side).
std::vector<std::string> label_change_lines(const Json& labels);
// "{key}={value}" per label (empty value when not a string).
std::vector<std::string> label_pair_texts(const Json& labels);
// "{runner name}={state}" per entry of an array.
std::vector<std::string> runner_state_pairs(const Json& entries);
// "{name}=secret:{ref}" or "{name}={cell text}" per parameter.
std::vector<std::string> param_texts(const Json& params);
// "excluded: {test} ({reason})\n" per element.
std::string format_excluded_tests(const Json& excluded);
// The string elements of a "target_sets" member.
std::vector<std::string> target_set_names(const Json& target_sets);

}  // namespace wm::output
