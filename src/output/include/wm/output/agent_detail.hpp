#pragma once
// The detail view of one agent instance (`agent show`).

#include <string>

#include "wm/core/json_fwd.hpp"
#include "wm/output/output_context.hpp"

namespace wm::output {

// Aligned "label: value" lines for host, kind, version, id, external id,
// health, sync, the desired/served/applied configuration references,
// assurance, identity, pending approval, quarantine, last seen and source ip,
// then pin, rollout and flags when the record has them. Never fails.
std::string format_agent_detail(const Json& agent);

// The reply unchanged under `-o json`, else the detail text.
void print_agent_detail(const OutputContext& ctx, const Json& agent);

}  // namespace wm::output
