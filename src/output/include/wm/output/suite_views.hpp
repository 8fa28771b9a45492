#pragma once
// Texts of suite runs as the server returns them: the case table, the
// one-line summary, the detail view of `suite run-show`, the comparison with
// the previous run and the table of a list of runs. A run, a case and an
// earlier try (together: entries) are read by key; every missing or
// mistyped member has a fixed fallback, so nothing here fails. Server text is
// made visible where it is rendered (table cells, field values and the
// lines built here).

#include <string>
#include <vector>

#include "wm/core/json_fwd.hpp"
#include "wm/output/listing.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/table.hpp"

namespace wm::output {

// --- cells ------------------------------------------------------------------

// The entry's "test" ("" when absent), "{test} [{variant}]" for a non-empty
// variant, with "[setup] " or "[teardown] " in front for those phases.
std::string suite_case_label(const Json& entry);
// The case's status, then " ({flags})" when it is flaky and/or quarantined.
std::string suite_case_status_text(const Json& suite_case);
// "{try} of {retries + 1}" (1 for either when it is not an integer).
std::string suite_try_text(const Json& entry, const Json& run);
// "duration_ms" in seconds with one decimal and "s" ("0.2s" for 250); "-".
std::string suite_duration_text(const Json& entry);
// The entry's "message", else its waiting message, else "-".
std::string suite_message_text(const Json& entry);
// The string elements of the array at `key` joined by ", "; "-" for none.
std::string json_list_field_text(const Json& object, std::string_view key);

// --- case table ----------------------------------------------------------------

// TEST, RESULT, [TRY when "retries" is at least 1], RUNNER, DURATION, MESSAGE.
std::vector<std::string> suite_case_table_headers(const Json& run);
// One row of the case table for `entry` (a case or one of its tries).
TableRow suite_case_row(const std::string& label, const Json& entry, const std::string& status, const Json& run);
// The rows of one case: its earlier tries, then the case itself.
std::vector<TableRow> suite_case_rows(const Json& suite_case, const Json& run);
// The case table of every case in "cases".
std::string render_suite_cases_table(const Json& run);

// --- run texts -----------------------------------------------------------------

// "{status} suite run {id} ({sources}): {counts}", no newline.
std::string format_suite_run_summary(const Json& run);
// "compared with suite run ...", no newline; empty when the run has none.
std::string format_suite_run_comparison(const Json& run);
// The whole text of `suite run-show`.
std::string render_suite_run_detail(const Json& run);
// One row of the run-show table.
TableRow suite_run_detail_row(const std::string& label, const Json& run, const Json& entry, const std::string& state,
                              const std::string& result);
// RUN, SUITE, RESULT, ENV, SOURCE, REVISION, REF, CASES, FLAKY, BY, CREATED of
// the reply's "items".
std::string render_suite_runs_table(const Json& reply);
std::vector<std::string> suite_runs_table_headers();
// The same table over every page of a suite-runs listing.
ListingTable suite_runs_listing();

// --- printers ------------------------------------------------------------------

// `suite cancel`: the case table, then the summary line.
void print_suite_run_detail(const OutputContext& ctx, const Json& run);
// `suite run --no-wait`: run, state and cases, then the command that shows it.
void print_suite_run_started(const OutputContext& ctx, const Json& run, const std::string& run_id);

}  // namespace wm::output
