#pragma once
// What every `agent` subcommand shares: HOST (and --kind) resolved to the one
// agent record of the host, and that agent's API path. The tap and the
// bundle download, which have files of their own, are declared here too.

#include <string>
#include <string_view>

#include "wm/commands/agent.hpp"
#include "wm/commands/call.hpp"
#include "wm/core/json.hpp"

namespace wm::commands {

struct ResolvedAgent {
    Json record;       // the host's agent record, as the host reply holds it
    std::string path;  // "/api/v1/agents/{id}", the id encoded
};

// GET /api/v1/hosts/{HOST}, then the one agent of the wanted kind (any kind
// without one). HOST must be usable as a path segment. Errors: "host {} has
// no agents", "host {} has no {} agent", "host {} has several {} agents", the
// usage error "host {} has several agents; give --kind", and a record
// without an id.
ResolvedAgent resolve_agent(const Call& call, const AgentRef& ref);
// The Elastic Agent of HOST, for the diagnostics subcommands.
ResolvedAgent resolve_elastic_agent(const Call& call, std::string_view host);

int run_tap(Call& call);
int run_diagnostics_download(Call& call);

}  // namespace wm::commands
