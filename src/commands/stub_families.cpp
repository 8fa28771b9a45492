#include <array>

#include "stubs.hpp"
#include "wm/commands/root.hpp"

namespace wm::commands::stubs {

void add_stub_rows(cli::Command& cmd, const StubRow* rows, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        std::string_view path = rows[i].path;
        cli::Command* parent = &cmd;
        std::size_t start = 0;
        for (std::size_t space = path.find(' '); space != std::string_view::npos; space = path.find(' ', start)) {
            parent = parent->find_subcommand_mut(path.substr(start, space - start));
            start = space + 1;
        }
        cli::Command sub{std::string(path.substr(start))};
        sub.about(std::string(rows[i].about));
        bool has_children = i + 1 < count && rows[i + 1].path.size() > path.size() &&
                            rows[i + 1].path.substr(0, path.size() + 1) == std::string(path) + " ";
        if (has_children) sub.subcommand_required().arg_required_else_help();
        parent->subcommand(std::move(sub));
    }
}

int run(const Command& command, output::OutputContext&) { run_unavailable(command.name, command.matches); }

namespace {

constexpr std::array<StubRow, 1> kSpec = {{
    {"pull", "Write the spec tree of a revision into a directory (default: latest revision)"},
}};

constexpr std::array<StubRow, 8> kChangeset = {{
    {"submit", "Create or update the change set from the overlay, validate it and submit it for review"},
    {"validate", "Validate the current digest without submitting"},
    {"revert", "Create a draft that undoes revision REV"},
    {"list", "Change sets"},
    {"show", "State, approval, validation, impact, requirements, reviews"},
    {"review", "Review the current digest"},
    {"merge", "Merge; --rollout starts a rollout for each affected agent kind without an active one"},
    {"close", "Close without merging"},
}};

constexpr std::array<StubRow, 19> kAgent = {{
    {"show", "Health, sync and reason, desired/served/applied, flags, identity"},
    {"config", "A rendered config of the agent"},
    {"pipeline", "Configuration graph of a Vector, Telegraf, Logstash or Elastic Agent instance and its runtime history"},
    {"live", "The components a pod enrolled through a connector runs, with counters, from its API"},
    {"tap", "Sample the events of a Vector, Logstash or Telegraf agent (or a pod enrolled through a connector), "
            "redacted; prints them as JSON lines"},
    {"restart", "Restart the pod of an agent enrolled through a connector"},
    {"logs", "Heartbeat logs, or component and unit state for Elastic Agent"},
    {"events", "Status transitions"},
    {"approve", "Approve a pending enrollment, optionally setting manual labels"},
    {"quarantine", "Stop config and secret delivery"},
    {"release", "Resume config and secret delivery"},
    {"action", "Queue an action (Elastic Agent), e.g. settings log_level=debug"},
    {"diagnostics", "Elastic Agent diagnostics bundles"},
    {"diagnostics request", "Ask the Elastic Agent on HOST for a bundle (REQUEST_DIAGNOSTICS)"},
    {"diagnostics list", "Requests and bundles of the Elastic Agent on HOST"},
    {"diagnostics download", "Download a ready bundle (secret-admin; recorded as a secret delivery)"},
    {"revoke-credential", "Force re-enrollment"},
    {"forget", "Forget the instance"},
    {"enroll", "Enroll this machine and write the env file"},
}};

constexpr std::array<StubRow, 2> kInventory = {{
    {"push", "Replace an inventory connection's records from a CSV or JSON file"},
    {"records", "The connection's records and whether their hosts report"},
}};

constexpr std::array<StubRow, 6> kTargets = {{
    {"list", "Target sets with their source, current version and the uses that read them"},
    {"show", "A set's targets, of its current version or of one version"},
    {"versions", "The kept versions of a set"},
    {"diff", "Targets added, removed and changed between two versions"},
    {"runs", "A set's runs"},
    {"push", "Replace a pushed set's targets from a CSV or JSON file"},
}};

constexpr std::array<StubRow, 10> kRollout = {{
    {"list", "Rollouts"},
    {"show", "Stages with agents and guardrail values"},
    {"start", "Start a rollout (default: to the latest revision)"},
    {"pause", "Pause a rollout"},
    {"resume", "Resume a paused or halted rollout"},
    {"advance", "Advance to the next stage"},
    {"abort", "Abort a rollout"},
    {"approve", "Approve the next stage of a rollout whose policy asks for an approval"},
    {"start-stage", "Start the next stage now, outside its windows (--reason required)"},
    {"wait", "Wait until the rollout completes (exit 0), halts or is aborted (exit 3)"},
}};

constexpr std::array<StubRow, 3> kPin = {{
    {"list", "Pins, including scheduled ones"},
    {"create", "Pin agents to a revision"},
    {"delete", "Remove a pin; its agents follow the release again"},
}};

constexpr std::array<StubRow, 5> kSecret = {{
    {"list", "Secrets with owner, current version and use; never values"},
    {"show", "Versions and the agents that reference it"},
    {"set", "Write a new version, read from stdin or a file"},
    {"disable", "Disable a version; agents fall back to the previous one"},
    {"deliveries", "Delivery audit"},
}};

constexpr std::array<StubRow, 15> kTest = {{
    {"list", "Tests with the monitors that run them"},
    {"show", "A test with its monitors and latest runs"},
    {"runs", "Failed runs of a test, by any monitor or on request"},
    {"run-show", "A run; --evidence downloads its evidence"},
    {"history", "A test's kept runs per environment: counts, flaky rate and daily durations"},
    {"try", "Run a Test file once on an exploration runner"},
    {"explore", "Explore a target on an exploration runner"},
    {"explore start", "Open a session at URL, or at a Test file's startUrl"},
    {"explore do", "Run a script fragment against the session's page"},
    {"explore snapshot", "The page without acting"},
    {"explore stop", "End the session"},
    {"explore list", "Your open sessions"},
    {"explore runners", "Exploration runners you may use"},
    {"explore pair", "A pairing code and the command that lends this computer as your exploration runner"},
    {"import-chrome", "Convert a Chrome Recorder export into a Test file, and with --interval a Monitor file"},
}};

constexpr std::array<StubRow, 6> kSuite = {{
    {"list", "Suites of the head revision with their test patterns"},
    {"show", "A suite with the tests it resolves to and its latest runs"},
    {"run", "Run a suite, or tests named with --test, once; waits and prints each case"},
    {"runs", "Suite runs, newest first"},
    {"run-show", "A suite run with its cases, tries and the comparison with the previous run; --junit writes its "
                 "JUnit XML, --report its HTML audit report, --evidence the evidence of failed tries"},
    {"cancel", "Cancel a suite run: queued cases at once, claimed ones by their runners"},
}};

constexpr std::array<StubRow, 3> kMonitor = {{
    {"list", "Monitors with runners and latest results"},
    {"show", "A monitor with its latest result per runner"},
    {"run", "Run a monitor now on its runners, or one"},
}};

constexpr std::array<StubRow, 2> kEnvironment = {{
    {"list", "Environments of the head revision with the Suites and Monitors that name them"},
    {"show", "An environment with its values (secrets as the Secrets they name), matching runners and the tests "
             "that use it"},
}};

constexpr std::array<StubRow, 4> kRunner = {{
    {"list", "Wendlemarch Agent instances with their engines, load, desktop, trust and drain"},
    {"show", "One runner: its engines, slots, desktop, trust and drain"},
    {"drain", "Take no new suite cases, exploration sessions or trial runs; what it holds finishes, monitors go on"},
    {"resume", "Take suite cases, sessions and trial runs again"},
}};

constexpr std::array<StubRow, 8> kImport = {{
    {"telegraf", "Turn a Telegraf config directory into layers"},
    {"vector", "Turn a Vector config file or config directory into layers"},
    {"logstash", "Turn a Logstash pipeline config file or directory into layers"},
    {"alloy", "Turn an Alloy config file, or a directory Alloy loads as one, into a layer"},
    {"otelcol", "Turn an OpenTelemetry Collector YAML config file into a layer"},
    {"hiera", "Turn a Hiera 5 hierarchy's telegraf::* data into Telegraf layers, a precedence band per level"},
    {"filebeat", "Turn filebeat.yml, or a directory of Filebeat instances of one host, into an Elastic Agent layer "
                 "with routes"},
    {"winlogbeat", "Turn winlogbeat.yml, or a directory of Winlogbeat instances of one host, into an Elastic Agent "
                   "layer with routes"},
}};

constexpr std::array<StubRow, 2> kCatalog = {{
    {"show", "A plugin: options, schema, sample and docs"},
    {"search", "Search plugins"},
}};

constexpr std::array<StubRow, 4> kUser = {{
    {"list", "Tenant members"},
    {"add", "Add a local user as a member"},
    {"disable", "Disable a member"},
    {"enable", "Enable a member"},
}};

constexpr std::array<StubRow, 8> kTeam = {{
    {"list", "Teams"},
    {"show", "A team with its members"},
    {"create", "Create a team"},
    {"update", "Update a team"},
    {"delete", "Delete a team"},
    {"member", "Team members"},
    {"member add", "Add a member"},
    {"member remove", "Remove a member"},
}};

constexpr std::array<StubRow, 4> kRoleBinding = {{
    {"list", "Role bindings"},
    {"create", "Bind a role"},
    {"review", "Record a review of a role binding"},
    {"delete", "Delete a role binding"},
}};

constexpr std::array<StubRow, 12> kConnection = {{
    {"list", "Connections with their last and held runs"},
    {"show", "One connection"},
    {"create", "Create a connection from a JSON file (name, kind, config, credential, label_keys, limits)"},
    {"update", "Update a connection from a JSON file (config, credential, label_keys, limits, enabled)"},
    {"delete", "Delete a connection with the labels it wrote"},
    {"runs", "Runs, newest first"},
    {"run", "Run a pulled connection now (directory: a team sync) and wait for it"},
    {"apply", "Apply a held run"},
    {"discard", "Discard a held run"},
    {"cloud-setup", "Inspect a linked Grafana Cloud stack and the provider resources it owns (tenant admin)"},
    {"cloud-discover", "Preview discovered endpoints with a management CAP JSON request (use - for stdin)"},
    {"cloud-manage", "Check, renew or disconnect the connection's management credential"},
}};

constexpr std::array<StubRow, 4> kConnector = {{
    {"list", "Connectors with their state"},
    {"show", "A connector (`<cluster>/<namespace>` or id): workloads, pods, conditions, instances"},
    {"forget", "Forget a connector with the instances it enrolled"},
    {"workloads", "Workload objects and what their connectors applied"},
}};

constexpr std::array<StubRow, 3> kServiceAccount = {{
    {"list", "Service accounts"},
    {"create", "Create a service account"},
    {"delete", "Delete a service account"},
}};

constexpr std::array<StubRow, 3> kToken = {{
    {"list", "API tokens"},
    {"create", "Create a token; prints it once"},
    {"revoke", "Revoke a token"},
}};

constexpr std::array<StubRow, 2> kMcpGrant = {{
    {"list", "MCP clients connected as a user: your own; an admin's: every user's"},
    {"revoke", "Revoke an MCP client's grant: its tokens stop working"},
}};

constexpr std::array<StubRow, 3> kEnrollmentToken = {{
    {"list", "Enrollment tokens"},
    {"create", "Create an enrollment token; prints it and install snippets once"},
    {"revoke", "Revoke an enrollment token"},
}};

constexpr std::array<StubRow, 3> kTrustAnchor = {{
    {"list", "Trust anchors"},
    {"create", "Add a trust anchor"},
    {"delete", "Delete a trust anchor"},
}};

constexpr std::array<StubRow, 3> kZone = {{
    {"list", "Network zones"},
    {"create", "Create a zone: CIDR KEY=VALUE\u2026"},
    {"delete", "Delete a zone"},
}};

constexpr std::array<StubRow, 6> kAudit = {{
    {"events", "Audit events"},
    {"sink", "Audit sinks"},
    {"sink list", "Audit sinks"},
    {"sink create", "Create a sink from a JSON file (kind, config, credential, start_after_seq)"},
    {"sink update", "Update a sink from a JSON file"},
    {"sink delete", "Delete a sink"},
}};

constexpr std::array<StubRow, 3> kAssistant = {{
    {"providers", "LLM providers"},
    {"providers get", "The providers"},
    {"providers set", "Replace the provider list from a JSON file ({\"items\": [...]})"},
}};

constexpr std::array<StubRow, 8> kPlatform = {{
    {"tenant", "Tenants"},
    {"tenant list", "Tenants"},
    {"tenant show", "A tenant"},
    {"tenant update", "Update a tenant (JSON patch body from a file)"},
    {"tenant delete", "Delete a tenant"},
    {"catalog", "Catalog bundles"},
    {"catalog import", "Import a signed catalog bundle"},
    {"audit", "Platform audit events"},
}};

}  // namespace

void augment_spec(cli::Command& c) { augment<kSpec>(c); }
void augment_changeset(cli::Command& c) { augment<kChangeset>(c); }
void augment_agent(cli::Command& c) { augment<kAgent>(c); }
void augment_inventory(cli::Command& c) { augment<kInventory>(c); }
void augment_targets(cli::Command& c) { augment<kTargets>(c); }
void augment_rollout(cli::Command& c) { augment<kRollout>(c); }
void augment_pin(cli::Command& c) { augment<kPin>(c); }
void augment_secret(cli::Command& c) { augment<kSecret>(c); }
void augment_test(cli::Command& c) { augment<kTest>(c); }
void augment_suite(cli::Command& c) { augment<kSuite>(c); }
void augment_monitor(cli::Command& c) { augment<kMonitor>(c); }
void augment_environment(cli::Command& c) { augment<kEnvironment>(c); }
void augment_runner(cli::Command& c) { augment<kRunner>(c); }
void augment_import(cli::Command& c) { augment<kImport>(c); }
void augment_catalog(cli::Command& c) { augment<kCatalog>(c); }
void augment_user(cli::Command& c) { augment<kUser>(c); }
void augment_team(cli::Command& c) { augment<kTeam>(c); }
void augment_role_binding(cli::Command& c) { augment<kRoleBinding>(c); }
void augment_connection(cli::Command& c) { augment<kConnection>(c); }
void augment_connector(cli::Command& c) { augment<kConnector>(c); }
void augment_service_account(cli::Command& c) { augment<kServiceAccount>(c); }
void augment_token(cli::Command& c) { augment<kToken>(c); }
void augment_mcp_grant(cli::Command& c) { augment<kMcpGrant>(c); }
void augment_enrollment_token(cli::Command& c) { augment<kEnrollmentToken>(c); }
void augment_trust_anchor(cli::Command& c) { augment<kTrustAnchor>(c); }
void augment_zone(cli::Command& c) { augment<kZone>(c); }
void augment_audit(cli::Command& c) { augment<kAudit>(c); }
void augment_assistant(cli::Command& c) { augment<kAssistant>(c); }
void augment_platform(cli::Command& c) { augment<kPlatform>(c); }

}  // namespace wm::commands::stubs
