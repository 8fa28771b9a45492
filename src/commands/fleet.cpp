// The handlers of `agents`, `hosts`, `placements` and `host`: each checks its
// local inputs before anything is sent, sends its requests one after another
// and hands the decoded reply to one fleet printer.

#include "wm/commands/fleet.hpp"

#include "wm/api/http_client.hpp"
#include "wm/api/json_calls.hpp"
#include "wm/api/request.hpp"
#include "wm/commands/arg_helpers.hpp"
#include "wm/commands/root.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json.hpp"
#include "wm/core/quoted.hpp"
#include "wm/output/fleet_printers.hpp"
#include "wm/output/output_context.hpp"

namespace wm::commands {

namespace {

using Pairs = std::vector<std::pair<std::string, std::optional<std::string>>>;

// The selector is checked locally and then sent as typed.
void check_selector(const std::optional<std::string>& selector) {
    if (selector) parse_selector_option(*selector);
}

// An empty text counts as absent.
std::optional<std::string> non_empty(std::string text) {
    if (text.empty()) return std::nullopt;
    return text;
}

std::optional<std::string> kind_list(const std::vector<AgentKind>& kinds) {
    std::string joined;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (i) joined += ',';
        joined += agent_kind_name(kinds[i]);
    }
    return non_empty(std::move(joined));
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        out += items[i];
    }
    return out;
}

int run_agents_list(const AgentsArgs& args, output::OutputContext& ctx) {
    const AgentFilter& f = args.filter;
    check_selector(f.selector);
    std::string path = api::path_with_query("/api/v1/agents", Pairs{{"selector", f.selector},
                                                                    {"kind", kind_list(f.kind)},
                                                                    {"health", f.health},
                                                                    {"sync", f.sync},
                                                                    {"sync_reason", f.sync_reason},
                                                                    {"version", f.version},
                                                                    {"sort", args.sort}});
    Json reply = api::api_list_all(fleet_client(ctx), path, fleet_interrupt(ctx));
    output::print_agents_list(ctx, reply);
    return kExitSuccess;
}

int run_agents_summary(const AgentsSummary& summary, output::OutputContext& ctx) {
    check_selector(summary.selector);
    std::optional<std::string> kind;
    if (summary.kind) kind = std::string(agent_kind_name(*summary.kind));
    std::string path = api::path_with_query(
        "/api/v1/agents/summary", Pairs{{"group_by", joined(summary.by)}, {"selector", summary.selector}, {"kind", kind}});
    Json reply = api::api_get_json(fleet_client(ctx), path, fleet_interrupt(ctx));
    output::print_agents_summary(ctx, reply, summary.by);
    return kExitSuccess;
}

int run_agents_pipelines(const AgentsPipelines& pipelines, output::OutputContext& ctx) {
    check_selector(pipelines.selector);
    std::string path = api::path_with_query("/api/v1/agents/pipelines",
                                            Pairs{{"measure", pipelines.measure},
                                                  {"minutes", std::to_string(pipelines.minutes)},
                                                  {"kind", pipelines.kind},
                                                  {"selector", pipelines.selector},
                                                  {"limit", std::to_string(pipelines.limit)}});
    Json reply = api::api_get_json(fleet_client(ctx), path, fleet_interrupt(ctx));
    output::print_agents_pipelines(ctx, reply);
    return kExitSuccess;
}

std::string host_path(std::string_view host) { return "/api/v1/hosts/" + path_segment_arg(host, "host"); }

int run_host_show(const HostCommand::Show& show, output::OutputContext& ctx) {
    api::ApiClient& client = fleet_client(ctx);
    Json host = api::api_get_json(client, host_path(show.host), fleet_interrupt(ctx));
    Json files = api::api_get_json(
        client, api::path_with_query("/api/v1/spec/revisions/latest/files", Pairs{{"matches_host", show.host}}),
        fleet_interrupt(ctx));
    if (ctx.json) {
        Json combined = Json::object();
        combined["files"] = std::move(files);
        combined["host"] = std::move(host);
        ctx.print_json(combined);
    } else {
        output::print_host_detail(ctx, host, files);
    }
    return kExitSuccess;
}

int run_host_label(const HostCommand::Label& label, output::OutputContext& ctx) {
    LabelChanges changes = parse_label_changes(label.labels);
    Json manual = Json::object();
    for (const auto& [key, value] : changes) manual[key] = value ? Json(*value) : Json(nullptr);
    Json body = Json::object();
    body["manual_labels"] = std::move(manual);
    Json reply = api::api_patch_json(fleet_client(ctx), host_path(label.host), body, fleet_interrupt(ctx));
    output::print_host_labels_result(ctx, reply);
    return kExitSuccess;
}

int run_host_forget(const HostCommand::Forget& forget, output::OutputContext& ctx) {
    api::api_delete(fleet_client(ctx), host_path(forget.host), fleet_interrupt(ctx));
    return output::print_ok(ctx, "forgot host " + forget.host);
}

int run_host_owner(const HostCommand::Owner& owner, output::OutputContext& ctx) {
    Json body = Json::object();
    body["selector"] = owner.selector;
    body["owner"] = owner.none || !owner.team ? Json(nullptr) : Json(*owner.team);
    Json reply = api::api_post_json(fleet_client(ctx), "/api/v1/hosts/owner", body, fleet_interrupt(ctx));
    output::print_host_owner_result(ctx, reply);
    return kExitSuccess;
}

int run_host_set_availability(const HostCommand::SetAvailability& set, output::OutputContext& ctx) {
    Json body = Json::object();
    body["availability"] = set.availability;
    Json reply = api::api_patch_json(fleet_client(ctx), host_path(set.host), body, fleet_interrupt(ctx));
    output::print_host_availability_result(ctx, reply);
    return kExitSuccess;
}

}  // namespace

api::ApiClient& fleet_client(const output::OutputContext& ctx) {
    if (!ctx.api) throw Error(std::string(api::kNoServerMessage));
    return *ctx.api;
}

Interrupt& fleet_interrupt(const output::OutputContext& ctx) {
    return ctx.interrupt != nullptr ? *ctx.interrupt : process_interrupt();
}

LabelChanges parse_label_changes(const std::vector<std::string>& arguments) {
    LabelChanges changes;
    for (const std::string& argument : arguments) {
        if (std::size_t eq = argument.find('='); eq != std::string::npos) {
            changes.insert_or_assign(argument.substr(0, eq), argument.substr(eq + 1));
        } else if (!argument.empty() && argument.back() == '-') {
            changes.insert_or_assign(argument.substr(0, argument.size() - 1), std::nullopt);
        } else {
            throw Error("expected KEY=VALUE or KEY-, got " + quoted(argument));
        }
    }
    return changes;
}

int run_agents_command(const AgentsArgs& args, output::OutputContext& ctx) {
    if (!args.command) return run_agents_list(args, ctx);
    if (const auto* summary = std::get_if<AgentsSummary>(&*args.command)) return run_agents_summary(*summary, ctx);
    return run_agents_pipelines(std::get<AgentsPipelines>(*args.command), ctx);
}

int run_hosts_command(const HostsArgs& args, output::OutputContext& ctx) {
    check_selector(args.selector);
    std::string path = api::path_with_query("/api/v1/hosts",
                                            Pairs{{"selector", args.selector}, {"kind", args.kind}, {"sort", args.sort}});
    Json reply = api::api_list_all(fleet_client(ctx), path, fleet_interrupt(ctx));
    output::print_hosts_list(ctx, reply);
    return kExitSuccess;
}

int run_placements_command(output::OutputContext& ctx) {
    Json reply = api::api_get_json(fleet_client(ctx), "/api/v1/placements", fleet_interrupt(ctx));
    output::print_placement_list(ctx, reply);
    return kExitSuccess;
}

int run_host_command(const HostCommand& command, output::OutputContext& ctx) {
    return std::visit(
        [&](const auto& sub) -> int {
            using T = std::decay_t<decltype(sub)>;
            if constexpr (std::is_same_v<T, HostCommand::Show>) return run_host_show(sub, ctx);
            if constexpr (std::is_same_v<T, HostCommand::Label>) return run_host_label(sub, ctx);
            if constexpr (std::is_same_v<T, HostCommand::Forget>) return run_host_forget(sub, ctx);
            if constexpr (std::is_same_v<T, HostCommand::Owner>) return run_host_owner(sub, ctx);
            if constexpr (std::is_same_v<T, HostCommand::SetAvailability>) return run_host_set_availability(sub, ctx);
        },
        command.command);
}

int run_agents(const Command& command, output::OutputContext& ctx) {
    return run_agents_command(std::any_cast<const AgentsArgs&>(command.record), ctx);
}
int run_hosts(const Command& command, output::OutputContext& ctx) {
    return run_hosts_command(std::any_cast<const HostsArgs&>(command.record), ctx);
}
int run_placements(const Command&, output::OutputContext& ctx) { return run_placements_command(ctx); }
int run_host(const Command& command, output::OutputContext& ctx) {
    return run_host_command(std::any_cast<const HostCommand&>(command.record), ctx);
}

}  // namespace wm::commands
