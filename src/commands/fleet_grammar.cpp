// The command-line grammar of `agents`, `hosts` and `host`, and the readers
// that turn their parse results into records.

#include <algorithm>
#include <array>

#include "wm/commands/fleet.hpp"
#include "wm/commands/value_enums.hpp"

namespace wm::commands {

namespace {

// The arguments of the list form of `agents`; none may be combined with a subcommand.
constexpr std::array<std::string_view, 7> kAgentListArgs = {"selector", "kind",    "health", "sync",
                                                             "sync_reason", "version", "sort"};

cli::Arg selector_arg() { return cli::Arg("selector").long_name("selector").value_name("SELECTOR"); }

std::string required_one(const cli::ArgMatches& matches, std::string_view id) {
    auto value = matches.get_one(id);
    if (!value) cli::throw_missing_argument(id);
    return *value;
}

std::uint32_t required_u32(const cli::ArgMatches& matches, std::string_view id) {
    std::string text = required_one(matches, id);
    // The grammar has checked the range already; a stray text is the parser's error.
    try {
        std::size_t used = 0;
        unsigned long value = std::stoul(text, &used);
        if (used == text.size() && value <= UINT32_MAX) return static_cast<std::uint32_t>(value);
    } catch (const std::exception&) {
    }
    throw cli::ParseError::raw(cli::ErrorKind::InvalidValue, "invalid value '" + text + "' for '--" +
                                                                 std::string(id) + "'");
}

std::vector<AgentKind> agent_kinds(const cli::ArgMatches& matches, std::string_view id) {
    std::vector<AgentKind> kinds;
    for (const std::string& name : matches.get_many(id)) kinds.push_back(parse_value_name<AgentKind>(name, nullptr));
    return kinds;
}

}  // namespace

// --- agents -----------------------------------------------------------------

void AgentsArgs::augment_args(cli::Command& cmd) {
    cmd.arg(selector_arg());
    cmd.arg(value_enum<AgentKind>(cli::Arg("kind"))
                .long_name("kind")
                .value_name("KIND")
                .action(cli::ArgAction::Append)
                .value_delimiter(',')
                .help("One or more kinds, comma-separated (as --health, --sync and --version)"));
    cmd.arg(cli::Arg("health").long_name("health").value_name("HEALTH"));
    cmd.arg(cli::Arg("sync").long_name("sync").value_name("SYNC"));
    cmd.arg(cli::Arg("sync_reason")
                .long_name("sync-reason")
                .value_name("SYNC_REASON")
                .help("Reasons of out_of_sync (reload_failed, watcher_stalled, ambiguous_address, restart_required, "
                      "upgrade_failed)"));
    cmd.arg(cli::Arg("version").long_name("version").value_name("VERSION"));
    cmd.arg(cli::Arg("sort")
                .long_name("sort")
                .value_name("SORT")
                .allow_hyphen_values()
                .help("Order: external_id, host_name, kind, health, sync, version, applied_revision or "
                      "last_seen_at; a leading '-' descends"));

    cli::Command summary("summary");
    summary.about("Counts grouped by health, sync, version, revisions or label keys");
    summary.arg(cli::Arg("by")
                    .long_name("by")
                    .value_name("BY")
                    .action(cli::ArgAction::Append)
                    .value_delimiter(',')
                    .required());
    summary.arg(selector_arg());
    summary.arg(value_enum<AgentKind>(cli::Arg("kind")).long_name("kind").value_name("KIND"));
    cmd.subcommand(std::move(summary));

    cli::Command pipelines("pipelines");
    pipelines.about("Vector, Telegraf and Logstash agents ranked by a component measure over a window");
    pipelines.arg(cli::Arg("measure")
                      .long_name("measure")
                      .value_name("MEASURE")
                      .possible_values({"received", "sent", "discarded", "errors", "buffer_events", "buffer_bytes",
                                        "utilization"})
                      .default_value("errors"));
    pipelines.arg(cli::Arg("minutes").long_name("minutes").value_name("MINUTES").uint_range(5, 1440).default_value("60"));
    pipelines.arg(cli::Arg("kind").long_name("kind").value_name("KIND").possible_values({"vector", "telegraf", "logstash"}));
    pipelines.arg(selector_arg());
    pipelines.arg(cli::Arg("limit").long_name("limit").value_name("LIMIT").uint_range(1, 100).default_value("20"));
    cmd.subcommand(std::move(pipelines));
}

AgentFilter AgentFilter::from_arg_matches(const cli::ArgMatches& matches) {
    AgentFilter filter;
    filter.selector = matches.get_one("selector");
    filter.kind = agent_kinds(matches, "kind");
    filter.health = matches.get_one("health");
    filter.sync = matches.get_one("sync");
    filter.sync_reason = matches.get_one("sync_reason");
    filter.version = matches.get_one("version");
    return filter;
}

AgentsArgs AgentsArgs::from_arg_matches(const cli::ArgMatches& matches) {
    AgentsArgs args;
    if (auto name = matches.subcommand_name()) {
        for (std::string_view id : kAgentListArgs) {
            if (matches.is_present(id)) {
                std::string option = id == "sync_reason" ? "--sync-reason" : "--" + std::string(id);
                throw cli::ParseError::raw(cli::ErrorKind::ArgumentConflict,
                                           "the argument '" + option + "' cannot be used with the subcommand '" +
                                               std::string(*name) + "'");
            }
        }
        const cli::ArgMatches& sub = *matches.subcommand_matches();
        if (*name == "summary") {
            AgentsSummary summary;
            summary.by = sub.get_many("by");
            if (!sub.contains("by")) cli::throw_missing_argument("by");
            summary.selector = sub.get_one("selector");
            if (auto kind = sub.get_one("kind")) summary.kind = parse_value_name<AgentKind>(*kind, nullptr);
            args.command = std::move(summary);
        } else if (*name == "pipelines") {
            AgentsPipelines pipelines;
            pipelines.measure = required_one(sub, "measure");
            pipelines.minutes = required_u32(sub, "minutes");
            pipelines.kind = sub.get_one("kind");
            pipelines.selector = sub.get_one("selector");
            pipelines.limit = required_u32(sub, "limit");
            args.command = std::move(pipelines);
        } else {
            cli::throw_unrecognized_subcommand(*name);
        }
        return args;
    }
    args.filter = AgentFilter::from_arg_matches(matches);
    args.sort = matches.get_one("sort");
    return args;
}

// --- hosts --------------------------------------------------------------------

void HostsArgs::augment_args(cli::Command& cmd) {
    cmd.arg(selector_arg().help("Selector in the short form, e.g. 'stage in (prod),!decommissioned'"));
    cmd.arg(cli::Arg("kind").long_name("kind").value_name("KIND").help("Host kind (server, client, pod)"));
    cmd.arg(cli::Arg("sort")
                .long_name("sort")
                .value_name("SORT")
                .allow_hyphen_values()
                .help("Order: name, kind, owner or last_seen_at; a leading '-' descends"));
}

HostsArgs HostsArgs::from_arg_matches(const cli::ArgMatches& matches) {
    return HostsArgs{matches.get_one("selector"), matches.get_one("kind"), matches.get_one("sort")};
}

// --- host -----------------------------------------------------------------------

void HostCommand::augment_subcommands(cli::Command& cmd) {
    auto host_arg = [] { return cli::Arg("host").value_name("HOST").required(); };
    cmd.subcommand(cli::Command("show").about("Labels by source, agents, matching layers").arg(host_arg()));
    cmd.subcommand(cli::Command("label")
                       .about("Set (KEY=VALUE) or remove (KEY-) manual labels")
                       .arg(host_arg())
                       .arg(cli::Arg("labels").value_name("LABELS").required().num_args(1, 0)));
    cmd.subcommand(
        cli::Command("forget").about("Forget the host and revoke its agents' credentials").arg(host_arg()));
    cmd.subcommand(cli::Command("owner")
                       .about("Set or clear the owner team of the hosts a selector matches (an admin's assignment)")
                       .arg(selector_arg().required())
                       .arg(cli::Arg("team")
                                .long_name("team")
                                .value_name("TEAM")
                                .required()
                                .required_unless_present("none")
                                .help("Team slug"))
                       .arg(cli::Arg("none")
                                .long_name("none")
                                .action(cli::ArgAction::SetTrue)
                                .conflicts_with("team")
                                .help("Clear the owner")));
    cmd.subcommand(cli::Command("set-availability")
                       .about("Set a host's availability (always_on or intermittent)")
                       .arg(host_arg())
                       .arg(cli::Arg("availability")
                                .value_name("AVAILABILITY")
                                .required()
                                .possible_values({"always_on", "intermittent"})));
}

HostCommand HostCommand::from_arg_matches(const cli::ArgMatches& matches) {
    auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    const cli::ArgMatches& sub = *matches.subcommand_matches();
    if (*name == "show") return HostCommand{Show{required_one(sub, "host")}};
    if (*name == "label") {
        Label label{required_one(sub, "host"), sub.get_many("labels")};
        if (label.labels.empty()) cli::throw_missing_argument("labels");
        return HostCommand{std::move(label)};
    }
    if (*name == "forget") return HostCommand{Forget{required_one(sub, "host")}};
    if (*name == "owner") {
        Owner owner{required_one(sub, "selector"), sub.get_one("team"), sub.get_flag("none")};
        if (!owner.team && !owner.none) cli::throw_missing_argument("team");
        return HostCommand{std::move(owner)};
    }
    if (*name == "set-availability") {
        return HostCommand{SetAvailability{required_one(sub, "host"), required_one(sub, "availability")}};
    }
    cli::throw_unrecognized_subcommand(*name);
}

// --- rows of the table of families -----------------------------------------

std::any read_agents(const cli::ArgMatches& matches) { return AgentsArgs::from_arg_matches(matches); }
std::any read_hosts(const cli::ArgMatches& matches) { return HostsArgs::from_arg_matches(matches); }
std::any read_host(const cli::ArgMatches& matches) { return HostCommand::from_arg_matches(matches); }

}  // namespace wm::commands
