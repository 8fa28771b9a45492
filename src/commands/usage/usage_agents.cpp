#include "wm/commands/usage_agents.hpp"

#include "wm/core/json.hpp"

namespace wm::commands {

std::optional<Json> next_agent_with_usage(const Json& agents, std::size_t& index) {
    if (!agents.is_array()) return std::nullopt;
    while (index < agents.size()) {
        const Json& agent = agents[index++];
        const Json* runner = json::object_member(agent, "runner");
        const Json* usage = runner == nullptr ? nullptr : json::member(*runner, "usage");
        if (usage != nullptr && !usage->is_null()) return agent;
    }
    return std::nullopt;
}

std::vector<Json> items_of(const Json& answer) {
    std::vector<Json> out;
    const Json* items = json::array_member(answer, "items");
    if (items == nullptr) return out;
    std::size_t index = 0;
    while (auto agent = next_agent_with_usage(*items, index)) out.push_back(std::move(*agent));
    return out;
}

}  // namespace wm::commands
