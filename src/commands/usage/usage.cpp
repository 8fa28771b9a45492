// `usage list` and `usage show`: software-usage observation through the
// wendlemarch-agent records and their rendered configuration.

#include "wm/commands/usage.hpp"

#include "wm/api/request.hpp"
#include "wm/commands/api_paths.hpp"
#include "wm/commands/arg_helpers.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/usage_agents.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json.hpp"
#include "wm/output/fleet_printers.hpp"

namespace wm::commands {

namespace {

constexpr ArgKey<std::string> kHost{"host"};

Json member_copy(const Json& value, std::string_view key) {
    const Json* m = json::member(value, key);
    return m == nullptr ? Json(nullptr) : *m;
}

// One request, without paging: only the agents of that reply are looked at.
int run_list(Call& call) {
    Json reply = call.get_json(api::path_with_query("/api/v1/agents", {{"kind", std::string("wendlemarch-agent")}}));
    Json agents(items_of(reply));
    if (!agents.is_array()) agents = Json::array();
    output::print_usage_list(call.out(), agents);
    // Printed in full first; a host whose collection failed then sets the exit code.
    for (const Json& agent : agents) {
        const Json* runner = json::object_member(agent, "runner");
        const Json* usage = runner == nullptr ? nullptr : json::member(*runner, "usage");
        const Json* error = usage == nullptr ? nullptr : json::member(*usage, "error");
        if (error != nullptr && !error->is_null()) return kExitConflict;
    }
    return kExitSuccess;
}

void show_grammar(cli::Command& cmd) {
    cmd.arg(kHost.arg().value_name("HOST").required().help("Host name or agent id"));
}

int run_show(Call& call) {
    const std::string host = call.arg(kHost);
    Json agent = call.get_json("/api/v1/agents/" + path_segment_arg(host, "host"));
    Json config = call.get_json(agent_api_path_of(agent, host) + "/config");
    Json view = Json::object();
    view["collects"] = usage_collects_of(config);
    const Json* runner = json::object_member(agent, "runner");
    view["health"] = runner == nullptr ? Json(nullptr) : member_copy(*runner, "usage");
    view["host"] = member_copy(agent, "host_name");
    output::print_usage_detail(call.out(), view);
    return kExitSuccess;
}

}  // namespace

Family usage_family() {
    static constexpr CommandRow kRows[] = {
        group("usage", "Software usage observation"),
        {"usage list", "Hosts that collect software usage, with their last collection", CommandEffect::RemoteRead,
         nullptr, &run_list},
        {"usage show", "What a host is configured to collect, and how collection is going", CommandEffect::RemoteRead,
         &show_grammar, &run_show},
    };
    return kRows;
}

void UsageCommand::augment_subcommands(cli::Command& cmd) { add_family(cmd, usage_family()); }

UsageCommand UsageCommand::from_arg_matches(const cli::ArgMatches& matches) {
    auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    if (*name == "list") return UsageCommand{List{}};
    if (*name == "show") return UsageCommand{Show{kHost.read(*matches.subcommand_matches())}};
    cli::throw_unrecognized_subcommand(*name);
}

Json usage_collects_of(const Json& config_reply) {
    auto content = json::string_member(config_reply, "content");
    if (!content) return nullptr;
    Expected<Json> document = json::parse(*content);
    if (!document) return nullptr;
    return member_copy(*document, "usage");
}

}  // namespace wm::commands
