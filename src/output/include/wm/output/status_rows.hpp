#pragma once
// Status rows and summary cells: table rows and one-line texts built from one
// element of a reply. Every missing or mistyped member has a fixed fallback
// text; nothing here fails. Callers own the headers and the layout
// (format_table).

#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// DAY, PASSED, FAILED, ERROR, P50, P95 (latencies as seconds with one decimal).
TableRow test_history_day_row(const Json& day);

// #, STAGE, STATE, APPLIED, BAKE, GUARDRAILS.
TableRow rollout_stage_row(const Json& stage);
// "{name} {value:.2}/{threshold} {ok|BREACHED|?}".
std::string guardrail_text(const Json& guardrail);
// "CS-{}" with the element's compact JSON.
std::string change_set_ref_text(const Json& element);

// Cells of a runner (an agent record whose "runner" object describes it).
std::string runner_online_text(const Json& agent);
std::string runner_test_api_text(const Json& agent);
std::string runner_cases_text(const Json& agent);
// "{busy}/{total}" of runner.load.<slot>, "-" unless both are counts.
std::string runner_load_text(const Json& agent, std::string_view slot);
std::string runner_desktop_text(const Json& agent);
std::string runner_trust_text(const Json& agent);
std::string runner_drain_text(const Json& agent);
// The group value (the label under `group_key`, "-" when not a string; empty
// without a key) and HOST, ONLINE, VERSION, API, CASES, DESKTOP, TRUST, DRAIN,
// with the group value first when a key is given.
std::pair<std::string, TableRow> runner_list_row(const Json& agent, std::optional<std::string_view> group_key);

// KEY, ADDRESS, NAME and one cell per attribute key.
TableRow target_entry_row(const Json& entry, const std::vector<std::string>& attr_keys);
std::vector<std::string> target_attr_cells(const Json& entry, const std::vector<std::string>& attr_keys);

// One cell per grouping key, then the count (or agents).
TableRow impact_group_row(const Json& group, const std::vector<std::string>& keys);

// NAME, OID, KIND, SYNTAX, ACCESS, UNITS of a MIB object in its JSON form;
// absent texts give empty cells.
TableRow mib_object_row(const Json& object);

// "product version", "available", "... (not available)" or "-".
std::string format_product_availability(const Json& entry);
// Copies of the runners with "browser" replaced by its availability text.
std::vector<Json> environment_runner_values(const Json& runners);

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
