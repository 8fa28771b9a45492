#pragma once
// Printers of the integration commands: connections and their runs,
// inventory pushes and records, target sets and Kubernetes connectors.
//
// Every printer builds a view of its reply and hands it to show() (views.hpp):
// under `--output json` the reply argument is printed unchanged as pretty JSON
// instead, otherwise the view's whole text is written at once. Printers that
// add computed cells (connection list and runs, connector
// workloads) work on a copy, so the JSON output never shows them. Nothing
// here fails on the content of a reply: missing members show "-", lists that
// are not arrays give the header line alone. The only failure is a failed
// write to standard output (thrown as wm::Error).

#include <string>

#include "wm/core/json_fwd.hpp"
#include "wm/output/output_context.hpp"

namespace wm::output {

// --- connections ------------------------------------------------------------

// NAME, KIND, KEYS, ENABLED, LAST RUN (the last run's state), HELD (yes when
// the item has a held run) over the reply's "items".
void print_connection_list(const OutputContext& ctx, const Json& reply);
// connection, kind, config, credential ("set" or an en dash, never the
// credential), label keys, limits, enabled; then "held run:" and the held
// run's summary, then "last run:" and the last run's when it is another run.
void print_connection_detail(const OutputContext& ctx, const Json& connection);
// ID, TRIGGER, STATE, HOSTS, AGENTS (of each run's effect), EXCEEDED, CREATED.
void print_connection_runs(const OutputContext& ctx, const Json& reply);

// --- pushes and inventory records ----------------------------------------------

// The effect summary of a dry-run push; with `would_be_held` the line
// "would be held: exceeds {exceeded} (decided by {approver})" follows.
void print_push_effect(const OutputContext& ctx, const Json& reply, bool would_be_held);
// The run summary of one run record: the run a push created, an applied run,
// the newest run after `connection run` ("-" on every line for null).
void print_targets_push_result(const OutputContext& ctx, const Json& run);
// KEY, HOST, LABELS, AGENTS, LAST SEEN.
void print_inventory_records(const OutputContext& ctx, const Json& reply);

// --- target sets ----------------------------------------------------------------

// NAME, OWNER, SOURCE, CONNECTION, VERSION, TARGETS, USES.
void print_targets_list(const OutputContext& ctx, const Json& reply);
// The set's fields (or, for one version, version, targets and created), an
// empty line and the targets table.
void print_targets_detail(const OutputContext& ctx, const Json& reply, bool one_version);
// VERSION, TARGETS, RUN, CREATED.
void print_targets_versions(const OutputContext& ctx, const Json& reply);
// "v{against} → v{version}", then "+ key attrs", "- key attrs" and
// "~ key before → after" lines.
void print_targets_diff(const OutputContext& ctx, const Json& reply);
// RUN, TRIGGER, STATE, TARGETS, ADDED, REMOVED, VERSION, CREATED.
void print_targets_runs(const OutputContext& ctx, const Json& reply);

// The targets of one version as a table: KEY, ADDRESS, NAME, then one column
// per attribute key found in the entries' "attrs" (keys in byte order, each
// once, the header in full Unicode upper case, so "Zone" comes before "rack").
// An attribute that is a string shows as it is (an empty string as an empty
// cell); a missing or non-string one shows "-". A value that is not an array
// counts as no entries.
std::string render_targets_table(const Json& targets);

// --- connectors -----------------------------------------------------------------

// NAME, ONLINE, VERSION, ASSURANCE, INSTANCES, LAST SEEN.
void print_connector_list(const OutputContext& ctx, const Json& reply);
// name, id, online, version, platform, assurance, last seen (as sent); then
// the "workloads:" table (PODS is the number of pods), "conditions:" only
// when there is one, and the "instances:" table.
void print_connector_detail(const OutputContext& ctx, const Json& connector);
// NAME, STATE, REASON (empty when missing or null), VERSION (the desired
// spec's), APPLIED, READY ("{ready}/{replicas}" of the status, 0 for what is
// missing), REMOVED.
void print_connector_workloads(const OutputContext& ctx, const Json& reply);

}  // namespace wm::output
