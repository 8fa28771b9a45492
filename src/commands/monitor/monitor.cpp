// `wendlectl monitor`: list, show and run. The views are the output layer's
// (wm/output/monitor.hpp).

#include "wm/commands/monitor.hpp"

#include "common/fleet_query.hpp"
#include "wm/api/request.hpp"
#include "wm/commands/arg_helpers.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json.hpp"
#include "wm/output/monitor.hpp"

namespace wm::commands {

namespace {

constexpr ArgKey<std::optional<std::string>> kStatus{"status"};
constexpr ArgKey<std::optional<std::string>> kTest{"test"};
constexpr ArgKey<std::string> kName{"name"};
constexpr ArgKey<std::optional<std::string>> kRunner{"runner"};

// "/api/v1/monitors/{name}", the name as one path segment.
std::string monitor_path(std::string_view name) { return "/api/v1/monitors/" + path_segment_arg(name, "monitor name"); }

// monitor list [--status STATUS] [--test TEST]
void list_grammar(cli::Command& cmd) {
    cmd.arg(kStatus.arg().long_name("status").value_name("STATUS"));
    cmd.arg(kTest.arg().long_name("test").value_name("TEST").help("Monitors of this test"));
}

int run_list(Call& call) {
    call.print_listing(
        api::path_with_query("/api/v1/monitors", QueryPairs{{"status", call.arg(kStatus)}, {"test", call.arg(kTest)}}),
        output::monitor_listing());
    return kExitSuccess;
}

// monitor show NAME
void name_grammar(cli::Command& cmd) { cmd.arg(kName.arg().value_name("NAME").required()); }

int run_show(Call& call) {
    output::print_monitor_detail(call.out(), call.get_json(monitor_path(call.arg(kName))));
    return kExitSuccess;
}

// monitor run NAME [--runner RUNNER]
void run_grammar(cli::Command& cmd) {
    name_grammar(cmd);
    cmd.arg(kRunner.arg()
                .long_name("runner")
                .value_name("RUNNER")
                .help("One runner: host name or agent id (default: all runners of the monitor)"));
}

int run_run(Call& call) {
    const std::string path = monitor_path(call.arg(kName)) + "/runs";
    Json body = Json::object();
    if (std::optional<std::string> runner = call.arg(kRunner)) body["runner"] = *runner;
    Json reply = call.post_json(path, body);
    // The whole table first; a runner that did not pass then sets the exit code.
    output::print_monitor_run_results(call.out(), reply);
    return monitor_run_exit_code(reply);
}

constexpr auto RemoteRead = CommandEffect::RemoteRead;
constexpr auto RemoteRun = CommandEffect::RemoteRun;

}  // namespace

int monitor_run_exit_code(const Json& reply) {
    const Json* items = json::array_member(reply, "items");
    if (items == nullptr) return kExitConflict;
    for (const Json& item : *items) {
        auto result = json::string_member(item, "result");
        if (!result || *result != "passed") return kExitConflict;
    }
    return kExitSuccess;
}

Family monitor_family() {
    static constexpr CommandRow kRows[] = {
        group("monitor", "Monitors: the tests runners run on an interval"),
        {"monitor list", "Monitors with runners and latest results", RemoteRead, &list_grammar, &run_list},
        {"monitor show", "A monitor with its latest result per runner", RemoteRead, &name_grammar, &run_show},
        {"monitor run", "Run a monitor now on its runners, or one", RemoteRun, &run_grammar, &run_run},
    };
    return kRows;
}

void MonitorCommand::augment_subcommands(cli::Command& cmd) { add_family(cmd, monitor_family()); }

MonitorCommand MonitorCommand::from_arg_matches(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    const cli::ArgMatches& sub = *matches.subcommand_matches();
    if (*name == "list") return MonitorCommand{List{kStatus.read(sub), kTest.read(sub)}};
    if (*name == "show") return MonitorCommand{Show{kName.read(sub)}};
    if (*name == "run") return MonitorCommand{Run{kName.read(sub), kRunner.read(sub)}};
    cli::throw_unrecognized_subcommand(*name);
}

}  // namespace wm::commands
