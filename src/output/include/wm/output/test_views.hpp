#pragma once
// The views of Tests: the listing, one test with its monitors and latest
// runs, a test's runs, one run in detail, the kept history per environment
// and the outcome of a trial run.

#include <cstdint>
#include <string>
#include <vector>

#include "wm/core/json_fwd.hpp"
#include "wm/output/listing.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/table.hpp"

namespace wm::output {

// NAME, OWNER, TARGET, TIMEOUT, MONITORS.
const std::vector<TableColumn>& test_list_columns();
// RUN, MONITOR, SUITE RUN, RUNNER, RESULT, STARTED, MS, MESSAGE.
const std::vector<TableColumn>& test_run_columns();

// Aligned lines name, owner, path, target, timeout and selector; then, when
// they have entries, the monitors table and the recent-runs table, each after
// an empty line.
std::string test_detail_text(const Json& test);

// One run: aligned lines run, test, monitor, suite run, runner, result (with
// ": {message}"), environment, params, revision, started and duration; then
// its steps and its evidence table, each after an empty line and a heading.
std::string format_test_run_detail(const Json& run);

// DAY, PASSED, FAILED, ERROR, P50, P95 (latencies as seconds with one decimal).
TableRow test_history_day_row(const Json& day);

// Per environment of the reply's "items": a counts line with the flaky rate
// of its suite-run cases, then its daily table indented by two blanks and an
// empty line; the closing line names the days. Without entries the one line
// "{name}: no kept runs in the last {days} days".
std::string format_test_history(const Json& reply, const std::string& name, std::uint16_t days);

// The outcome of a trial run: "{test}: {result} in {ms} ms on {runner}", a
// numbered line per step, the message and the output after a "--- output"
// line.
std::string format_trial_run(const Json& reply);

// test list: the table of the listing's "items".
void print_test_list(const OutputContext& ctx, const Json& reply);
ListingTable test_listing();
// test show: test_detail_text.
void print_test_detail(const OutputContext& ctx, const Json& test);
// test runs: the table of the runs' "items".
void print_test_runs(const OutputContext& ctx, const Json& reply);
// Its table over every page; without `passed`, runs whose "result" is
// "passed" are left out (table and JSON).
ListingTable test_runs_listing(bool passed);
// test history: format_test_history.
void print_test_history(const OutputContext& ctx, const Json& reply, const std::string& name, std::uint16_t days);

}  // namespace wm::output
