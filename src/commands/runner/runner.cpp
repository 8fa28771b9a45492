// `wendlectl runner`: list, show, drain and resume. The views are the output
// layer's (wm/output/runner.hpp); the server keeps every state.

#include "wm/commands/runner.hpp"

#include "common/fleet_query.hpp"
#include "wm/api/operations.hpp"
#include "wm/api/request.hpp"
#include "wm/commands/api_paths.hpp"
#include "wm/commands/arg_helpers.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/command_errors.hpp"
#include "wm/commands/families.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json.hpp"
#include "wm/core/selector.hpp"
#include "wm/output/fleet_printers.hpp"
#include "wm/output/runner.hpp"

namespace wm::commands {

namespace {

constexpr ArgKey<std::optional<std::string>> kGroup{"group"};
constexpr ArgKey<std::string> kHost{"host"};
constexpr ArgKey<std::optional<std::string>> kReason{"reason"};

// "/api/v1/agents/{id}" of a runner's agent record. Without an id the path
// would name the agent collection (or, with "/drain", nothing at all).
std::string runner_agent_path(const Json& agent, std::string_view host) {
    auto id = json::string_member(agent, "id");
    if (!id || id->empty()) throw Error("the server's agent record for " + std::string(host) + " has no id");
    return agent_api_path(agent);
}

// runner list [--selector SELECTOR] [--group KEY]
void list_grammar(cli::Command& cmd) {
    cmd.arg(selector_arg().help("Label selector, short form"));
    cmd.arg(kGroup.arg()
                .long_name("group")
                .value_name("KEY")
                .help("Group by this label key (a pool): a first column with its value, sorted by it"));
}

int run_list(Call& call) {
    const std::optional<std::string> selector = call.arg(kSelector);
    const std::optional<std::string> group = call.arg(kGroup);
    check_selector(selector);
    if (group && !check_label_key(*group)) throw group_not_label_key_error(*group);
    call.print_listing(
        api::path_with_query("/api/v1/agents", QueryPairs{{"kind", "wendlemarch-agent"}, {"selector", selector}}),
        output::runner_listing(group));
    return kExitSuccess;
}

// runner show HOST, runner resume HOST
void host_grammar(cli::Command& cmd) { cmd.arg(kHost.arg().value_name("HOST").required()); }

int run_show(Call& call) {
    Json agent = fetch_runner_agent(call, call.arg(kHost));
    output::print_runner_detail(call.out(), agent);
    return kExitSuccess;
}

// runner drain HOST [--reason REASON]
void drain_grammar(cli::Command& cmd) {
    host_grammar(cmd);
    cmd.arg(kReason.arg()
                .long_name("reason")
                .value_name("REASON")
                .help("Shown on the runner and in the wait reason of the cases that wait for it"));
}

int run_drain(Call& call) {
    const std::string host = call.arg(kHost);
    const std::optional<std::string> reason = call.arg(kReason);
    Json agent = fetch_runner_agent(call, host);
    Json body = Json::object();
    body["reason"] = reason ? Json(*reason) : Json(nullptr);
    Json reply = call.post_json(runner_agent_path(agent, host) + "/drain", body);
    output::print_runner_drain_result(call.out(), reply, host);
    return kExitSuccess;
}

int run_resume(Call& call) {
    const std::string host = call.arg(kHost);
    Json agent = fetch_runner_agent(call, host);
    call.delete_json(runner_agent_path(agent, host) + "/drain");
    return output::print_ok(call.out(), "resumed runner " + host);
}

constexpr auto RemoteRead = CommandEffect::RemoteRead;
constexpr auto RemoteWrite = CommandEffect::RemoteWrite;

}  // namespace

Json fetch_runner_agent(const Call& call, std::string_view host) {
    // Refuses "", "." and ".." before anything is sent.
    path_segment_arg(host, "host");
    Json entry = api::resolve_host_agent(api_client(call), host, AgentKind::WendlemarchAgent, call.interrupt());
    return call.get_json(runner_agent_path(entry, host));
}

Family runner_family() {
    static constexpr CommandRow kRows[] = {
        group("runner", "Test runners: their engines, load, desktop, trust and drain"),
        {"runner list", "Wendlemarch Agent instances with their engines, load, desktop, trust and drain", RemoteRead,
         &list_grammar, &run_list},
        {"runner show", "One runner: its engines, slots, desktop, trust and drain", RemoteRead, &host_grammar,
         &run_show},
        {"runner drain",
         "Take no new suite cases, exploration sessions or trial runs; what it holds finishes, monitors go on",
         RemoteWrite, &drain_grammar, &run_drain},
        {"runner resume", "Take suite cases, sessions and trial runs again", RemoteWrite, &host_grammar,
         &run_resume},
    };
    return kRows;
}

void RunnerCommand::augment_subcommands(cli::Command& cmd) { add_family(cmd, runner_family()); }

RunnerCommand RunnerCommand::from_arg_matches(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    const cli::ArgMatches& sub = *matches.subcommand_matches();
    if (*name == "list") return RunnerCommand{List{kSelector.read(sub), kGroup.read(sub)}};
    if (*name == "show") return RunnerCommand{Show{kHost.read(sub)}};
    if (*name == "drain") return RunnerCommand{Drain{kHost.read(sub), kReason.read(sub)}};
    if (*name == "resume") return RunnerCommand{Resume{kHost.read(sub)}};
    cli::throw_unrecognized_subcommand(*name);
}

}  // namespace wm::commands
