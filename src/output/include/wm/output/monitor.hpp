#pragma once
// The views of Monitors: Tests that runners run on an interval. The columns
// of the listing and of the results of a run, and the detail view of one
// monitor with its latest result per runner.

#include <string>
#include <vector>

#include "wm/core/json_fwd.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/listing.hpp"
#include "wm/output/table.hpp"

namespace wm::output {

// NAME, TEST, ENV, OWNER, INTERVAL, RUNNERS, PASSED, FAILED, ERROR, STALE,
// LAST RUN.
const std::vector<TableColumn>& monitor_list_columns();
// RUNNER, RESULT, MS, RUN, MESSAGE.
const std::vector<TableColumn>& monitor_run_columns();

// Aligned lines for name, owner, path, test, environment, params, interval,
// timeout, selector, runners and last run; "unplaced: {reason}" when the
// monitor has no runner to run on; then, when "runner_states" has entries, an
// empty line and the RUNNER RESULT STALE LAST RUN MESSAGE table.
std::string monitor_detail_text(const Json& monitor);

// monitor list: the table of the listing's "items".
void print_monitor_list(const OutputContext& ctx, const Json& reply);
ListingTable monitor_listing();
// monitor show: monitor_detail_text.
void print_monitor_detail(const OutputContext& ctx, const Json& monitor);
// monitor run: the table of the results' "items", one per runner.
void print_monitor_run_results(const OutputContext& ctx, const Json& reply);

}  // namespace wm::output
