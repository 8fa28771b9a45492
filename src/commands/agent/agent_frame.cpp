#include "agent/agent_frame.hpp"

#include "wm/api/operations.hpp"
#include "wm/commands/api_paths.hpp"
#include "wm/commands/arg_helpers.hpp"

namespace wm::commands {

ResolvedAgent resolve_agent(const Call& call, const AgentRef& ref) {
    // An empty HOST would ask for the host listing instead of one host.
    path_segment_arg(ref.host, "host");
    Json record = api::resolve_host_agent(api_client(call), ref.host, ref.kind, call.interrupt());
    std::string path = agent_api_path_of(record, ref.host);
    return ResolvedAgent{std::move(record), std::move(path)};
}

ResolvedAgent resolve_elastic_agent(const Call& call, std::string_view host) {
    return resolve_agent(call, AgentRef{std::string(host), AgentKind::ElasticAgent});
}

}  // namespace wm::commands
