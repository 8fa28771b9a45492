#pragma once
// Printers of the fleet commands: hosts, one host, agents (list, summary,
// pipelines, one agent's views), placements and software usage.
//
// Every printer builds a view of its reply and hands it to show() (views.hpp):
// under `--output json` the reply is printed unchanged as pretty JSON instead,
// otherwise the view's whole text is written at once.
// Nothing here fails on the content of a reply: missing members show "-". The
// only failure is a failed write to standard output (thrown as wm::Error).

#include <string>
#include <string_view>
#include <vector>

#include "wm/core/json_fwd.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/listing.hpp"

namespace wm::output {

// The success line of a changing command, or {"message", "ok": true} under
// `--output json`. Returns exit code 0.
int print_ok(const OutputContext& ctx, std::string_view message);

// --- hosts ------------------------------------------------------------------

// NAME, KIND, OWNER, LAST SEEN, LABELS over the reply's "items".
void print_hosts_list(const OutputContext& ctx, const Json& reply);
// Its table, for the row path of `hosts` (listing.hpp).
ListingTable hosts_listing();
// Field lines, then the label sources, the agents and the matching spec
// objects, each table indented by two blanks. JSON mode prints
// {"files": files, "host": host}.
void print_host_detail(const OutputContext& ctx, const Json& host, const Json& files);
// "{name}: {labels}".
void print_host_labels_result(const OutputContext& ctx, const Json& reply);
// "{name}: {availability}".
void print_host_availability_result(const OutputContext& ctx, const Json& reply);
// "owner changed on {n} host(s)" and one indented line per host name.
void print_host_owner_result(const OutputContext& ctx, const Json& reply);

// --- agents -----------------------------------------------------------------

// The agent table over the merged listing's "items".
void print_agents_list(const OutputContext& ctx, const Json& reply);
// Its table, for the row path of `agents` (listing.hpp).
ListingTable agents_listing();
// One column per grouping key (upper-cased), AGENTS, then "total: {}".
void print_agents_summary(const OutputContext& ctx, const Json& reply, const std::vector<std::string>& by);
// HOST, KIND, HEALTH, VALUE, COMPONENT, then "history: {}, agents: {}".
void print_agents_pipelines(const OutputContext& ctx, const Json& reply);

// The rendered configuration text as it is (no newline added).
void print_agent_config(const OutputContext& ctx, const Json& reply);
// Artifact, history and latest sample, the components and the edges.
void print_agent_pipeline(const OutputContext& ctx, const Json& reply);
// State, version and error, then the components with their counters.
void print_agent_live(const OutputContext& ctx, const Json& reply);
void print_agent_restart_requested(const OutputContext& ctx, const Json& reply);
void print_agent_logs(const OutputContext& ctx, const Json& reply);
void print_agent_component_states(const OutputContext& ctx, const Json& reply);
void print_agent_events(const OutputContext& ctx, const Json& reply);
void print_agent_action_queued(const OutputContext& ctx, const Json& reply);
// `host` is the HOST argument as typed.
void print_agent_diagnostics_requested(const OutputContext& ctx, const Json& reply, std::string_view host);
void print_agent_diagnostics_list(const OutputContext& ctx, const Json& reply);
// `written` is {"file", "size"} of a saved bundle.
void print_agent_diagnostics_written(const OutputContext& ctx, const Json& written);

// --- placements and usage ----------------------------------------------------

// One row per group of each placement: PLACEMENT, OWNER, LABEL, SPREAD,
// PICKED, SHORTFALL, HOSTS.
void print_placement_list(const OutputContext& ctx, const Json& reply);
// Its table: one row per group of each placement.
ListingTable placements_listing();
// `agents` is the array of agents that collect usage.
void print_usage_list(const OutputContext& ctx, const Json& agents);
// `detail` is {"collects", "health", "host"} of one host.
void print_usage_detail(const OutputContext& ctx, const Json& detail);

}  // namespace wm::output
