#include "wm/commands/api_paths.hpp"

#include "wm/api/request.hpp"
#include "wm/core/error.hpp"
#include "wm/commands/object_segment.hpp"
#include "wm/core/json.hpp"

namespace wm::commands {

std::string agent_api_path(const Json& agent) {
    std::string path = "/api/v1/agents/";
    if (auto id = json::string_member(agent, "id")) path += api::encode_path_segment(*id);
    return path;
}

std::string agent_api_path_of(const Json& agent, std::string_view host) {
    auto id = json::string_member(agent, "id");
    if (!id || id->empty()) throw Error("the server's agent record for " + std::string(host) + " has no id");
    return agent_api_path(agent);
}

std::string connection_api_path(std::string_view name) {
    return "/api/v1/connections/" + object_segment(name, "connection");
}

}  // namespace wm::commands
