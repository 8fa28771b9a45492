#include "agent/agent_args.hpp"

#include <limits>

#include "common/fleet_query.hpp"
#include "wm/commands/args.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/value_enums.hpp"

namespace wm::commands {

namespace {

constexpr ArgKey<std::string> kHost{"host"};
constexpr ArgKey<std::optional<AgentKind>> kKind{"kind"};
// config
constexpr ArgKey<bool> kDesired{"desired"};
constexpr ArgKey<bool> kServed{"served"};
constexpr ArgKey<bool> kApplied{"applied"};
// pipeline
constexpr ArgKey<std::string> kWhich{"which"};
constexpr ArgKey<std::uint32_t> kMinutes{"minutes"};
// tap
constexpr ArgKey<std::vector<std::string>> kOutputs{"outputs"};
constexpr ArgKey<std::vector<std::string>> kInputs{"inputs"};
constexpr ArgKey<std::uint32_t> kLimit{"limit"};
constexpr ArgKey<std::uint32_t> kIntervalMs{"interval_ms"};
constexpr ArgKey<std::uint32_t> kSeconds{"seconds"};
constexpr ArgKey<std::optional<std::uint32_t>> kMaxEvents{"max_events"};
// logs
constexpr ArgKey<std::optional<std::string>> kLevel{"level"};
// approve
constexpr ArgKey<std::vector<std::string>> kLabels{"labels"};
// quarantine
constexpr ArgKey<std::string> kReason{"reason"};
// action, diagnostics download
constexpr ArgKey<std::string> kAction{"action"};
constexpr ArgKey<std::vector<std::string>> kData{"data"};
// diagnostics
constexpr ArgKey<bool> kCpu{"cpu"};
constexpr ArgKey<std::optional<std::filesystem::path>> kOut{"out"};

constexpr std::uint64_t kU32Max = std::numeric_limits<std::uint32_t>::max();

cli::Arg host_arg() { return kHost.arg().value_name("HOST").required(); }

cli::Arg flag(const ArgKey<bool>& key, std::string name) {
    return key.arg().long_name(std::move(name)).action(cli::ArgAction::SetTrue);
}

}  // namespace

namespace agent_args {

void agent_ref_grammar(cli::Command& cmd) { AgentRef::augment_args(cmd); }

void config_grammar(cli::Command& cmd) {
    AgentRef::augment_args(cmd);
    cmd.arg(flag(kDesired, "desired"));
    cmd.arg(flag(kServed, "served"));
    cmd.arg(flag(kApplied, "applied"));
    cmd.group(cli::ArgGroup{"which", {"desired", "served", "applied"}, false, false});
}

void pipeline_grammar(cli::Command& cmd) {
    AgentRef::augment_args(cmd);
    cmd.arg(kWhich.arg()
                .long_name("which")
                .value_name("WHICH")
                .possible_values({"applied", "served", "desired"})
                .default_value("applied"));
    cmd.arg(measure_arg().default_value("received"));
    cmd.arg(kMinutes.arg().long_name("minutes").value_name("MINUTES").uint_range(5, 60).default_value("15"));
}

void tap_grammar(cli::Command& cmd) {
    AgentRef::augment_args(cmd);
    cmd.arg(kOutputs.arg()
                .long_name("of")
                .value_name("OUTPUTS")
                .action(cli::ArgAction::Append)
                .help("Sample the output of this component (a Vector named output, route.keep; a Logstash input "
                      "or filter; a Telegraf input); globs allowed (repeatable)"));
    cmd.arg(kInputs.arg()
                .long_name("into")
                .value_name("INPUTS")
                .action(cli::ArgAction::Append)
                .help("Sample what flows into this component instead (Logstash: an output; repeatable)"));
    cmd.arg(kLimit.arg()
                .long_name("limit")
                .value_name("LIMIT")
                .uint_range(1, 100)
                .default_value("5")
                .help("Events per interval (and pod)"));
    cmd.arg(kIntervalMs.arg()
                .long_name("interval-ms")
                .value_name("INTERVAL_MS")
                .uint_range(100, 10000)
                .default_value("500"));
    cmd.arg(kSeconds.arg()
                .long_name("seconds")
                .value_name("SECONDS")
                .uint_range(0, kU32Max)
                .default_value("10")
                .help("Duration; at most tap.maxSeconds of the kind's Settings"));
    cmd.arg(kMaxEvents.arg()
                .long_name("max-events")
                .value_name("MAX_EVENTS")
                .uint_range(0, kU32Max)
                .help("Events kept; at most tap.maxEvents"));
}

void logs_grammar(cli::Command& cmd) {
    AgentRef::augment_args(cmd);
    cmd.arg(kLevel.arg().long_name("level").value_name("LEVEL"));
}

void approve_grammar(cli::Command& cmd) {
    AgentRef::augment_args(cmd);
    cmd.arg(kLabels.arg().value_name("LABELS").num_args(1, 0).help("KEY=VALUE manual labels"));
}

void quarantine_grammar(cli::Command& cmd) {
    AgentRef::augment_args(cmd);
    cmd.arg(kReason.arg().long_name("reason").value_name("REASON").required());
}

void action_grammar(cli::Command& cmd) {
    AgentRef::augment_args(cmd);
    cmd.arg(kAction.arg().value_name("ACTION").required().help("settings, or upgrade (a retry, without data)"));
    cmd.arg(kData.arg().value_name("DATA").num_args(1, 0).help("KEY=VALUE data"));
}

void diagnostics_host_grammar(cli::Command& cmd) { cmd.arg(host_arg()); }

void diagnostics_request_grammar(cli::Command& cmd) {
    cmd.arg(host_arg());
    cmd.arg(flag(kCpu, "cpu").help("Add a CPU profile"));
}

void diagnostics_download_grammar(cli::Command& cmd) {
    cmd.arg(host_arg());
    cmd.arg(kAction.arg().value_name("ACTION").required().help("The request's action id"));
    cmd.arg(kOut.arg().long_name("out").value_name("OUT").path_value().help("Output file (default: the bundle's name)"));
}

AgentRef read_agent_ref(const cli::ArgMatches& m) { return AgentRef{kHost.read(m), kKind.read(m)}; }

AgentCommand::Config read_config(const cli::ArgMatches& m) {
    AgentRef agent = read_agent_ref(m);
    return {std::move(agent), kDesired.read(m), kServed.read(m), kApplied.read(m)};
}

AgentCommand::Pipeline read_pipeline(const cli::ArgMatches& m) {
    AgentRef agent = read_agent_ref(m);
    return {std::move(agent), kWhich.read(m), kMeasure.read(m), kMinutes.read(m)};
}

AgentCommand::Tap read_tap(const cli::ArgMatches& m) {
    AgentRef agent = read_agent_ref(m);
    return {std::move(agent), kOutputs.read(m), kInputs.read(m), kLimit.read(m),
            kIntervalMs.read(m), kSeconds.read(m), kMaxEvents.read(m)};
}

AgentCommand::Logs read_logs(const cli::ArgMatches& m) {
    AgentRef agent = read_agent_ref(m);
    return {std::move(agent), kLevel.read(m)};
}

AgentCommand::Approve read_approve(const cli::ArgMatches& m) {
    AgentRef agent = read_agent_ref(m);
    return {std::move(agent), kLabels.read(m)};
}

AgentCommand::Quarantine read_quarantine(const cli::ArgMatches& m) {
    AgentRef agent = read_agent_ref(m);
    return {std::move(agent), kReason.read(m)};
}

AgentCommand::Action read_action(const cli::ArgMatches& m) {
    AgentRef agent = read_agent_ref(m);
    std::string action = kAction.read(m);
    return {std::move(agent), std::move(action), kData.read(m)};
}

AgentDiagnosticsCommand::Request read_diagnostics_request(const cli::ArgMatches& m) {
    std::string host = kHost.read(m);
    return {std::move(host), kCpu.read(m)};
}

AgentDiagnosticsCommand::List read_diagnostics_list(const cli::ArgMatches& m) { return {kHost.read(m)}; }

AgentDiagnosticsCommand::Download read_diagnostics_download(const cli::ArgMatches& m) {
    std::string host = kHost.read(m);
    std::string action = kAction.read(m);
    return {std::move(host), std::move(action), kOut.read(m)};
}

}  // namespace agent_args

// --- the records ---------------------------------------------------------------

void AgentRef::augment_args(cli::Command& cmd) {
    cmd.arg(host_arg());
    cmd.arg(value_enum<AgentKind>(kKind.arg())
                .long_name("kind")
                .value_name("KIND")
                .help("Agent kind (default: the host's only agent)"));
}

AgentRef AgentRef::from_arg_matches(const cli::ArgMatches& matches) { return agent_args::read_agent_ref(matches); }

namespace {

// The matched subcommand's name and matches; the parser's error without one.
std::pair<std::string_view, const cli::ArgMatches&> matched_subcommand(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    const cli::ArgMatches* sub = matches.subcommand_matches();
    if (!name || sub == nullptr) cli::throw_missing_subcommand();
    return {*name, *sub};
}

}  // namespace

void AgentDiagnosticsCommand::augment_subcommands(cli::Command& cmd) { add_family(cmd, subfamily(agent_family(), "agent diagnostics")); }

AgentDiagnosticsCommand AgentDiagnosticsCommand::from_arg_matches(const cli::ArgMatches& matches) {
    using namespace agent_args;
    const auto [name, sub] = matched_subcommand(matches);
    if (name == "request") return {read_diagnostics_request(sub)};
    if (name == "list") return {read_diagnostics_list(sub)};
    if (name == "download") return {read_diagnostics_download(sub)};
    cli::throw_unrecognized_subcommand(name);
}

void AgentCommand::augment_subcommands(cli::Command& cmd) { add_family(cmd, agent_family()); }

AgentCommand AgentCommand::from_arg_matches(const cli::ArgMatches& matches) {
    using namespace agent_args;
    const auto [name, sub] = matched_subcommand(matches);
    if (name == "show") return {Show{read_agent_ref(sub)}};
    if (name == "config") return {read_config(sub)};
    if (name == "pipeline") return {read_pipeline(sub)};
    if (name == "live") return {Live{read_agent_ref(sub)}};
    if (name == "tap") return {read_tap(sub)};
    if (name == "restart") return {Restart{read_agent_ref(sub)}};
    if (name == "logs") return {read_logs(sub)};
    if (name == "events") return {Events{read_agent_ref(sub)}};
    if (name == "approve") return {read_approve(sub)};
    if (name == "quarantine") return {read_quarantine(sub)};
    if (name == "release") return {Release{read_agent_ref(sub)}};
    if (name == "action") return {read_action(sub)};
    if (name == "diagnostics") return {AgentDiagnosticsCommand::from_arg_matches(sub)};
    if (name == "revoke-credential") return {RevokeCredential{read_agent_ref(sub)}};
    if (name == "forget") return {Forget{read_agent_ref(sub)}};
    if (name == "enroll") return {EnrollArgs::from_arg_matches(sub)};
    cli::throw_unrecognized_subcommand(name);
}

}  // namespace wm::commands
