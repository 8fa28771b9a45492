#pragma once
// The views of test runners: an agent record of kind wendlemarch-agent with
// its "runner" object. The cells of the runner table (each also a line of the
// detail view), the table with its optional grouping by a label (a pool), the
// detail view of one runner, and the message of a drain.
//
// Every field is read with a fixed fallback, so a missing or odd member never
// fails a view: "-" for a missing value, "no", "never seen" or "none found"
// where a field says what is not there. A "count" is a JSON number that is a
// non-negative integer.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/json_fwd.hpp"
#include "wm/output/listing.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/table.hpp"

namespace wm::output {

// ONLINE: "yes", "no, seen {last_seen_at}" or "never seen".
std::string runner_online_text(const Json& agent);
// API: the test API version, "{} (too old)" when "too_old" is any string.
std::string runner_test_api_text(const Json& agent);
// CASES: "-" without a browser, the cases load when it is available, else
// "not available".
std::string runner_cases_text(const Json& agent);
// "{busy}/{total}" of runner.load.<slot>, "-" unless both are counts.
std::string runner_load_text(const Json& agent, std::string_view slot);
// DESKTOP: "-" unless the desktop is enabled; its state, then the holder in
// parentheses ("available (exploration session of ana)").
std::string runner_desktop_text(const Json& agent);
// TRUST: "administrator", "untrusted", "trusted" or "-".
std::string runner_trust_text(const Json& agent);
// DRAIN: "draining ({holds} held)", another state as it is, or "-".
std::string runner_drain_text(const Json& agent);

// One row of the runner table: the group value (the label under the group
// key, "-" when it is not a string; empty without a key) and the cells.
struct RunnerRow {
    std::string group;
    TableRow cells;
};

// HOST, ONLINE, VERSION, API, CASES, DESKTOP, TRUST, DRAIN, with the group
// value first when a key is given.
RunnerRow runner_list_row(const Json& agent, std::optional<std::string_view> group_key);

// The table order: a group of exactly "-" after every other group; groups by
// bytes; equal groups by their cells in order, by bytes. A strict weak order.
bool runner_row_before(const RunnerRow& a, const RunnerRow& b);
// One insertion step of the stable sort in that order: with rows[0, index)
// sorted, moves rows[index] left past every earlier row that orders after it.
void insert_sorted_runner_row(std::vector<RunnerRow>& rows, std::size_t index);
// The rows in table order; rows that order equal keep their order.
void sort_runner_rows(std::vector<RunnerRow>& rows);

// The runner table of a listing's "items" (no rows unless an array): headers
// HOST ONLINE VERSION API CASES DESKTOP TRUST DRAIN, with the group key in
// upper case first when given; rows sorted.
std::string render_runner_table(const Json& items, std::optional<std::string_view> group_key);

// The detail view of one runner: host, id, version, test api, online, health,
// browser, slots, the desktop lines when its desktop is enabled, explores,
// paired, drain, quarantined and labels, aligned after the longest label.
std::string render_runner_detail(const Json& agent);

// What a drain reply says: "draining runner {host}: it takes nothing new and
// still holds {holds} case(s) or session(s)" while the state is "draining",
// else "drained runner {host}: it takes nothing new". No line break.
std::string runner_drain_result_line(const Json& reply, std::string_view host);

// runner list: the runner table of the listing's "items", grouped by the key
// when one is given; under --output json the listing as it is, unsorted.
void print_runner_list(const OutputContext& ctx, const Json& reply, std::optional<std::string_view> group_key);
// Its table, rows in table order, for the row path of `runner list`.
ListingTable runner_listing(std::optional<std::string> group_key);
// runner show: render_runner_detail, or the agent record under --output json.
void print_runner_detail(const OutputContext& ctx, const Json& agent);
// runner drain: the drain message about the runner as named on the command
// line; under --output json the reply.
void print_runner_drain_result(const OutputContext& ctx, const Json& reply, std::string_view host);

}  // namespace wm::output
