// `wendlectl agents`, `agents summary` and `agents pipelines`: each checks the
// selector locally, sends one listing or one request with its query and hands
// the reply to one fleet printer.

#include "wm/commands/agents.hpp"

#include "common/fleet_query.hpp"
#include "wm/api/request.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/core/json.hpp"
#include "wm/output/fleet_printers.hpp"

namespace wm::commands {

namespace {

// agents (the list form)
constexpr ArgKey<std::vector<AgentKind>> kKinds{"kind"};
constexpr ArgKey<std::optional<std::string>> kHealth{"health"};
constexpr ArgKey<std::optional<std::string>> kSync{"sync"};
constexpr ArgKey<std::optional<std::string>> kSyncReason{"sync_reason"};
constexpr ArgKey<std::optional<std::string>> kVersion{"version"};
constexpr ArgKey<std::optional<std::string>> kSort{"sort"};
// agents summary
constexpr ArgKey<std::vector<std::string>> kBy{"by"};
constexpr ArgKey<std::optional<AgentKind>> kKind{"kind"};
// agents pipelines
constexpr ArgKey<std::uint32_t> kMinutes{"minutes"};
constexpr ArgKey<std::optional<std::string>> kPipelineKind{"kind"};
constexpr ArgKey<std::uint32_t> kLimit{"limit"};

// A text joined by ","; an empty one counts as absent.
std::optional<std::string> comma_list(const std::vector<std::string>& items) {
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) joined += ',';
        joined += items[i];
    }
    if (joined.empty()) return std::nullopt;
    return joined;
}

std::vector<std::string> kind_names(const std::vector<AgentKind>& kinds) {
    std::vector<std::string> names;
    for (AgentKind kind : kinds) names.emplace_back(agent_kind_name(kind));
    return names;
}

void list_grammar(cli::Command& cmd) {
    // The list options belong to the list form alone.
    cmd.args_conflict_with_subcommands();
    cmd.arg(selector_arg());
    cmd.arg(value_enum<AgentKind>(kKinds.arg())
                .long_name("kind")
                .value_name("KIND")
                .action(cli::ArgAction::Append)
                .value_delimiter(',')
                .help("One or more kinds, comma-separated (as --health, --sync and --version)"));
    cmd.arg(kHealth.arg().long_name("health").value_name("HEALTH"));
    cmd.arg(kSync.arg().long_name("sync").value_name("SYNC"));
    cmd.arg(kSyncReason.arg()
                .long_name("sync-reason")
                .value_name("SYNC_REASON")
                .help("Reasons of out_of_sync (reload_failed, watcher_stalled, ambiguous_address, restart_required, "
                      "upgrade_failed)"));
    cmd.arg(kVersion.arg().long_name("version").value_name("VERSION"));
    cmd.arg(kSort.arg()
                .long_name("sort")
                .value_name("SORT")
                .allow_hyphen_values()
                .help("Order: external_id, host_name, kind, health, sync, version, applied_revision or "
                      "last_seen_at; a leading '-' descends"));
}

int run_list(Call& call) {
    const std::optional<std::string> selector = call.arg(kSelector);
    check_selector(selector);
    const std::string path = api::path_with_query("/api/v1/agents", QueryPairs{{"selector", selector},
                                                                               {"kind", comma_list(kind_names(call.arg(kKinds)))},
                                                                               {"health", call.arg(kHealth)},
                                                                               {"sync", call.arg(kSync)},
                                                                               {"sync_reason", call.arg(kSyncReason)},
                                                                               {"version", call.arg(kVersion)},
                                                                               {"sort", call.arg(kSort)}});
    call.print_listing(path, output::agents_listing());
    return kExitSuccess;
}

void summary_grammar(cli::Command& cmd) {
    cmd.arg(kBy.arg().long_name("by").value_name("BY").action(cli::ArgAction::Append).value_delimiter(',').required());
    cmd.arg(selector_arg());
    cmd.arg(value_enum<AgentKind>(kKind.arg()).long_name("kind").value_name("KIND"));
}

int run_summary(Call& call) {
    const std::optional<std::string> selector = call.arg(kSelector);
    check_selector(selector);
    const std::vector<std::string> by = call.arg(kBy);
    std::optional<std::string> kind;
    if (auto chosen = call.arg(kKind)) kind = std::string(agent_kind_name(*chosen));
    // group_by is always sent, even when the joined keys are empty.
    const std::string path = api::path_with_query(
        "/api/v1/agents/summary",
        QueryPairs{{"group_by", comma_list(by).value_or("")}, {"selector", selector}, {"kind", kind}});
    output::print_agents_summary(call.out(), call.get_json(path), by);
    return kExitSuccess;
}

void pipelines_grammar(cli::Command& cmd) {
    cmd.arg(measure_arg().default_value("errors"));
    cmd.arg(kMinutes.arg().long_name("minutes").value_name("MINUTES").uint_range(5, 1440).default_value("60"));
    cmd.arg(kPipelineKind.arg().long_name("kind").value_name("KIND").possible_values({"vector", "telegraf", "logstash"}));
    cmd.arg(selector_arg());
    cmd.arg(kLimit.arg().long_name("limit").value_name("LIMIT").uint_range(1, 100).default_value("20"));
}

int run_pipelines(Call& call) {
    const std::optional<std::string> selector = call.arg(kSelector);
    check_selector(selector);
    const std::string path = api::path_with_query("/api/v1/agents/pipelines",
                                                  QueryPairs{{"measure", call.arg(kMeasure)},
                                                             {"minutes", std::to_string(call.arg(kMinutes))},
                                                             {"kind", call.arg(kPipelineKind)},
                                                             {"selector", selector},
                                                             {"limit", std::to_string(call.arg(kLimit))}});
    output::print_agents_pipelines(call.out(), call.get_json(path));
    return kExitSuccess;
}

}  // namespace

Family agents_family() {
    static constexpr CommandRow kRows[] = {
        {"agents", "Agent instances", CommandEffect::RemoteRead, &list_grammar, &run_list},
        {"agents summary", "Counts grouped by health, sync, version, revisions or label keys",
         CommandEffect::RemoteRead, &summary_grammar, &run_summary},
        {"agents pipelines", "Vector, Telegraf and Logstash agents ranked by a component measure over a window",
         CommandEffect::RemoteRead, &pipelines_grammar, &run_pipelines},
    };
    return kRows;
}

void AgentsArgs::augment_args(cli::Command& cmd) { add_family(cmd, agents_family()); }

AgentFilter AgentFilter::from_arg_matches(const cli::ArgMatches& matches) {
    return AgentFilter{kSelector.read(matches), kKinds.read(matches), kHealth.read(matches),
                       kSync.read(matches),     kSyncReason.read(matches), kVersion.read(matches)};
}

AgentsArgs AgentsArgs::from_arg_matches(const cli::ArgMatches& matches) {
    AgentsArgs args;
    if (auto name = matches.subcommand_name()) {
        const cli::ArgMatches& sub = *matches.subcommand_matches();
        if (*name == "summary") {
            AgentsSummary summary{kBy.read(sub), kSelector.read(sub), kKind.read(sub)};
            if (!sub.contains(kBy.id)) cli::throw_missing_argument(kBy.id);
            args.command = std::move(summary);
        } else if (*name == "pipelines") {
            args.command = AgentsPipelines{kMeasure.read(sub), kMinutes.read(sub), kPipelineKind.read(sub),
                                           kSelector.read(sub), kLimit.read(sub)};
        } else {
            cli::throw_unrecognized_subcommand(*name);
        }
        return args;
    }
    args.filter = AgentFilter::from_arg_matches(matches);
    args.sort = kSort.read(matches);
    return args;
}

}  // namespace wm::commands
