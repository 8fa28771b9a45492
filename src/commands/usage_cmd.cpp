// `usage list` and `usage show`: software-usage observation through the
// wendlemarch-agent records and their rendered configuration.

#include "wm/commands/usage_cmd.hpp"

#include "wm/api/json_calls.hpp"
#include "wm/api/request.hpp"
#include "wm/commands/arg_helpers.hpp"
#include "wm/commands/fleet.hpp"
#include "wm/commands/root.hpp"
#include "wm/commands/usage_agents.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json.hpp"
#include "wm/output/fleet_printers.hpp"
#include "wm/output/output_context.hpp"

namespace wm::commands {

namespace {

Json member_copy(const Json& value, std::string_view key) {
    const Json* m = json::member(value, key);
    return m == nullptr ? Json(nullptr) : *m;
}

int run_usage_list(output::OutputContext& ctx) {
    Json reply = api::api_get_json(fleet_client(ctx),
                                   api::path_with_query("/api/v1/agents", {{"kind", std::string("wendlemarch-agent")}}),
                                   fleet_interrupt(ctx));
    Json agents(items_of(reply));
    if (!agents.is_array()) agents = Json::array();
    output::print_usage_list(ctx, agents);
    for (const Json& agent : agents) {
        const Json* runner = json::object_member(agent, "runner");
        const Json* usage = runner == nullptr ? nullptr : json::member(*runner, "usage");
        const Json* error = usage == nullptr ? nullptr : json::member(*usage, "error");
        if (error != nullptr && !error->is_null()) return kExitConflict;
    }
    return kExitSuccess;
}

int run_usage_show(const UsageCommand::Show& show, output::OutputContext& ctx) {
    api::ApiClient& client = fleet_client(ctx);
    Json agent = api::api_get_json(client, "/api/v1/agents/" + path_segment_arg(show.host, "host"), fleet_interrupt(ctx));
    // Without an id there is no configuration to ask for; a request to
    // "/api/v1/agents//config" would name some other resource or none.
    auto id = json::string_member(agent, "id");
    if (!id || id->empty()) throw Error("the server's agent record for " + show.host + " has no id");
    Json config =
        api::api_get_json(client, "/api/v1/agents/" + api::encode_path_segment(*id) + "/config", fleet_interrupt(ctx));
    Json view = Json::object();
    view["collects"] = usage_collects_of(config);
    const Json* runner = json::object_member(agent, "runner");
    view["health"] = runner == nullptr ? Json(nullptr) : member_copy(*runner, "usage");
    view["host"] = member_copy(agent, "host_name");
    output::print_usage_detail(ctx, view);
    return kExitSuccess;
}

}  // namespace

void UsageCommand::augment_subcommands(cli::Command& cmd) {
    cmd.subcommand(cli::Command("list").about("Hosts that collect software usage, with their last collection"));
    cmd.subcommand(cli::Command("show")
                       .about("What a host is configured to collect, and how collection is going")
                       .arg(cli::Arg("host").value_name("HOST").required().help("Host name or agent id")));
}

UsageCommand UsageCommand::from_arg_matches(const cli::ArgMatches& matches) {
    auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    if (*name == "list") return UsageCommand{List{}};
    if (*name == "show") {
        auto host = matches.subcommand_matches()->get_one("host");
        if (!host) cli::throw_missing_argument("host");
        return UsageCommand{Show{*host}};
    }
    cli::throw_unrecognized_subcommand(*name);
}

Json usage_collects_of(const Json& config_reply) {
    auto content = json::string_member(config_reply, "content");
    if (!content) return nullptr;
    Expected<Json> document = json::parse(*content);
    if (!document) return nullptr;
    return member_copy(*document, "usage");
}

int run_usage_command(const UsageCommand& command, output::OutputContext& ctx) {
    if (const auto* show = std::get_if<UsageCommand::Show>(&command.command)) return run_usage_show(*show, ctx);
    return run_usage_list(ctx);
}

std::any read_usage(const cli::ArgMatches& matches) { return UsageCommand::from_arg_matches(matches); }

int run_usage(const Command& command, output::OutputContext& ctx) {
    return run_usage_command(std::any_cast<const UsageCommand&>(command.record), ctx);
}

}  // namespace wm::commands
