#include "wm/commands/families.hpp"

#include "stubs.hpp"
#include "wm/commands/commands_command.hpp"
#include "wm/commands/core_args.hpp"
#include "wm/commands/fleet.hpp"
#include "wm/commands/root.hpp"
#include "wm/commands/usage_cmd.hpp"
#include "wm/core/error.hpp"

namespace wm::commands {

namespace {

template <class Record>
std::any read_record(const cli::ArgMatches& matches) {
    return Record::from_arg_matches(matches);
}

int run_commands(const Command& command, output::OutputContext& ctx) {
    return run_commands_command(std::any_cast<const CommandsArgs&>(command.record), ctx);
}

constexpr Carries N = Carries::Nothing;
constexpr Carries A = Carries::Args;
constexpr Carries S = Carries::Subcommands;

const std::array<TopLevelCommand, kTopLevelCount> kTable = {{
    {"login", "Store a context (server and API token) and make it current", A, &LoginArgs::augment_args,
     &read_record<LoginArgs>, nullptr},
    {"context", "List or switch contexts", S, &ContextCommand::augment_subcommands, &read_record<ContextCommand>,
     nullptr},
    {"commands", "Print the command registry (names, arguments, effects)", A, &CommandsArgs::augment_args,
     &read_record<CommandsArgs>, &run_commands},
    {"spec", "Spec trees", S, &stubs::augment_spec, nullptr, &stubs::run},
    {"status", "Changed files against the base; the change set and its state", N, nullptr, nullptr, &stubs::run},
    {"diff", "Diff of the overlay", A, nullptr, nullptr, &stubs::run},
    {"log", "Revisions that changed a file, or the whole spec", A, nullptr, nullptr, &stubs::run},
    {"restore", "Write the files' content at revision N into the working copy", A, nullptr, nullptr, &stubs::run},
    {"rebase", "Move the working copy to the latest revision, merging the overlay three-way", N, nullptr, nullptr,
     &stubs::run},
    {"validate", "L0\u2013L2 diagnostics of the base plus the overlay", A, &ValidateArgs::augment_args,
     &read_record<ValidateArgs>, &stubs::run},
    {"render", "Render the config of a host's agent", A, nullptr, nullptr, &stubs::run},
    {"explain", "Provenance of an instance or option", A, nullptr, nullptr, &stubs::run},
    {"impact", "The impact set and the approval requirements that would apply", A, nullptr, nullptr, &stubs::run},
    {"changeset", "Change sets", S, &stubs::augment_changeset, nullptr, &stubs::run},
    {"hosts", "Hosts with their labels; also the way to test a selector", A, &HostsArgs::augment_args, &read_hosts,
     &run_hosts},
    {"host", "One host", S, &HostCommand::augment_subcommands, &read_host, &run_host},
    {"agents", "Agent instances", A, &AgentsArgs::augment_args, &read_agents, &run_agents},
    {"agent", "One agent instance", S, &stubs::augment_agent, nullptr, &stubs::run},
    {"placements", "Placements with their picks and shortfall", N, nullptr, nullptr, &run_placements},
    {"inventory", "Inventory records pushed to an inventory connection", S, &stubs::augment_inventory, nullptr,
     &stubs::run},
    {"targets", "Target sets: their targets, versions and pushes", S, &stubs::augment_targets, nullptr, &stubs::run},
    {"releases", "The release pointer per agent kind", N, nullptr, nullptr, &stubs::run},
    {"rollout", "Rollouts", S, &stubs::augment_rollout, nullptr, &stubs::run},
    {"pin", "Pins", S, &stubs::augment_pin, nullptr, &stubs::run},
    {"secret", "Secret values", S, &stubs::augment_secret, nullptr, &stubs::run},
    {"test", "Tests: their runs, trial runs, exploration and the Chrome Recorder import", S, &stubs::augment_test,
     nullptr, &stubs::run},
    {"suite", "Suites and suite runs: a set of tests run once, now, a case per test", S, &stubs::augment_suite,
     nullptr, &stubs::run},
    {"monitor", "Monitors: the tests runners run on an interval", S, &stubs::augment_monitor, nullptr, &stubs::run},
    {"environment", "Environments: the values and runners of the places tests run", S, &stubs::augment_environment,
     nullptr, &stubs::run},
    {"runner", "Test runners: their engines, load, desktop, trust and drain", S, &stubs::augment_runner, nullptr,
     &stubs::run},
    {"usage", "Software usage observation", S, &UsageCommand::augment_subcommands, &read_usage, &run_usage},
    {"telegraf-parse", "Run a Telegraf parser on samples in local wasm", A, nullptr, nullptr, &stubs::run},
    {"vector-vrl", "Run a VRL program (a remap source) on events in local wasm", A, nullptr, nullptr, &stubs::run},
    {"mib", "Numeric OIDs of SNMP MIB files; inputs.snmp options for chosen objects", A, nullptr, nullptr,
     &stubs::run},
    {"import", "Import existing agent configs into the working copy", S, &stubs::augment_import, nullptr,
     &stubs::run},
    {"catalog", "Plugins and options of the catalog", S, &stubs::augment_catalog, nullptr, &stubs::run},
    {"user", "Tenant members", S, &stubs::augment_user, nullptr, &stubs::run},
    {"team", "Teams", S, &stubs::augment_team, nullptr, &stubs::run},
    {"role-binding", "Role bindings", S, &stubs::augment_role_binding, nullptr, &stubs::run},
    {"connection", "Connections to outside systems that write labels", S, &stubs::augment_connection, nullptr,
     &stubs::run},
    {"connector", "Kubernetes connectors and the Workloads they run", S, &stubs::augment_connector, nullptr,
     &stubs::run},
    {"service-account", "Service accounts", S, &stubs::augment_service_account, nullptr, &stubs::run},
    {"token", "API tokens", S, &stubs::augment_token, nullptr, &stubs::run},
    {"mcp-grant", "MCP clients connected as a user (docs/mcp.md)", S, &stubs::augment_mcp_grant, nullptr,
     &stubs::run},
    {"enrollment-token", "Enrollment tokens", S, &stubs::augment_enrollment_token, nullptr, &stubs::run},
    {"trust-anchor", "Trust anchors", S, &stubs::augment_trust_anchor, nullptr, &stubs::run},
    {"zone", "Network zones", S, &stubs::augment_zone, nullptr, &stubs::run},
    {"audit", "Audit chain and export", S, &stubs::augment_audit, nullptr, &stubs::run},
    {"assistant", "Assistant settings", S, &stubs::augment_assistant, nullptr, &stubs::run},
    {"tenant", "The tenant", S, &TenantCommand::augment_subcommands, &read_record<TenantCommand>, &stubs::run},
    {"platform", "Platform administration (platform admins)", S, &stubs::augment_platform, nullptr, &stubs::run},
}};

}  // namespace

const std::array<TopLevelCommand, kTopLevelCount>& top_level_commands() { return kTable; }

std::optional<std::size_t> top_level_index(std::string_view name) {
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        if (kTable[i].name == name) return i;
    }
    return std::nullopt;
}

std::string command_path(std::string_view top_level, const cli::ArgMatches& matches) {
    std::string path(top_level);
    for (const cli::ArgMatches* m = &matches; m->subcommand_name(); m = m->subcommand_matches()) {
        path += ' ';
        path += *m->subcommand_name();
    }
    return path;
}

void run_unavailable(std::string_view top_level, const cli::ArgMatches& matches) {
    throw Error(command_path(top_level, matches) + " is not available in this build");
}

}  // namespace wm::commands
