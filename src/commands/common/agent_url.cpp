#include "wm/commands/agent_url.hpp"

#include "wm/core/url.hpp"

namespace wm::commands {

namespace {

constexpr std::uint16_t kServerPort = 8443;
constexpr std::uint16_t kAgentListenerPort = 8444;

}  // namespace

std::string default_agent_url(std::string_view server_url) {
    std::string result(server_url);
    if (auto url = Url::parse(server_url); url && url->port() == kServerPort) {
        if (url->set_port(kAgentListenerPort)) result = url->serialize();
    }
    while (!result.empty() && result.back() == '/') result.pop_back();
    return result;
}

}  // namespace wm::commands
