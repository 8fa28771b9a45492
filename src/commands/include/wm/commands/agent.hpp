#pragma once
// `wendlectl agent`: one agent instance of one host. Its views (show, config,
// pipeline, live, logs, events), a sample of its events (tap), the actions on
// it (restart, approve, quarantine, release, action, revoke-credential,
// forget), the Elastic Agent diagnostics bundles, and the enrollment of this
// machine. The commands are the rows of agent_family() (families.hpp); these
// are the family's argument records and the file-name rule of a downloaded
// bundle.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "wm/cli/cli.hpp"
#include "wm/core/kinds.hpp"
#include "wm/output/value_lists.hpp"

namespace wm::commands {

// HOST as typed and the optional --kind: the agent a subcommand works on.
struct AgentRef {
    std::string host;
    std::optional<AgentKind> kind;

    // Adds HOST and --kind, before the subcommand's own arguments.
    static void augment_args(cli::Command& cmd);
    static AgentRef from_arg_matches(const cli::ArgMatches& matches);
};

struct AgentDiagnosticsCommand {
    struct Request {
        std::string host;
        bool cpu = false;
    };
    struct List {
        std::string host;
    };
    struct Download {
        std::string host;
        std::string action;
        std::optional<std::filesystem::path> out;
    };
    std::variant<Request, List, Download> command;

    static void augment_subcommands(cli::Command& cmd);
    static AgentDiagnosticsCommand from_arg_matches(const cli::ArgMatches& matches);
};

// `agent enroll`: the kind to enroll on this machine and where its files go.
// The enrollment flow gives the options their meaning; the grammar only
// pairs --cert with --key and --reuse with --out.
struct EnrollArgs {
    EnrollKind agent = EnrollKind::Telegraf;
    std::string token;  // the enrollment token; never printed
    std::optional<std::filesystem::path> cert;
    std::optional<std::filesystem::path> key;
    std::optional<std::filesystem::path> out;
    std::optional<EnrollFormat> format;
    std::optional<std::string> telegraf_bin;
    bool reuse = false;
    std::filesystem::path root = "/";
    std::optional<std::string> ca_cert;
    bool beyla = false;
    std::optional<std::string> hostname;
    std::optional<std::string> agent_url;

    static void augment_args(cli::Command& cmd);
    static EnrollArgs from_arg_matches(const cli::ArgMatches& matches);

    // Whether the Telegraf text is a launchd property list: --format when
    // given, else an --out name whose extension is "plist" in any ASCII case.
    bool wants_plist() const;
};

struct AgentCommand {
    struct Show {
        AgentRef agent;
    };
    struct Config {
        AgentRef agent;
        bool desired = false;
        bool served = false;
        bool applied = false;
    };
    struct Pipeline {
        AgentRef agent;
        std::string which = "applied";
        std::string measure = "received";
        std::uint32_t minutes = 15;
    };
    struct Live {
        AgentRef agent;
    };
    struct Tap {
        AgentRef agent;
        std::vector<std::string> outputs;  // --of
        std::vector<std::string> inputs;   // --into
        std::uint32_t limit = 5;
        std::uint32_t interval_ms = 500;
        std::uint32_t seconds = 10;
        std::optional<std::uint32_t> max_events;
    };
    struct Restart {
        AgentRef agent;
    };
    struct Logs {
        AgentRef agent;
        std::optional<std::string> level;
    };
    struct Events {
        AgentRef agent;
    };
    struct Approve {
        AgentRef agent;
        std::vector<std::string> labels;  // KEY=VALUE, checked by the handler
    };
    struct Quarantine {
        AgentRef agent;
        std::string reason;
    };
    struct Release {
        AgentRef agent;
    };
    struct Action {
        AgentRef agent;
        std::string action;
        std::vector<std::string> data;  // KEY=VALUE, checked by the handler
    };
    struct RevokeCredential {
        AgentRef agent;
    };
    struct Forget {
        AgentRef agent;
    };
    // The enrollment of this machine.
    using Enroll = EnrollArgs;

    std::variant<Show, Config, Pipeline, Live, Tap, Restart, Logs, Events, Approve, Quarantine, Release, Action,
                 AgentDiagnosticsCommand, RevokeCredential, Forget, Enroll>
        command;

    // The family's subcommands, from its rows.
    static void augment_subcommands(cli::Command& cmd);
    // Fails with the parser's errors: "a subcommand is required but one was
    // not provided", "the subcommand '{}' wasn't recognized", "the following
    // required argument was not provided: {id}".
    static AgentCommand from_arg_matches(const cli::ArgMatches& matches);
};

// The name a downloaded bundle is saved under when --out is not given: the
// server's `file_name` when it is one plain file name (not empty, not "." or
// "..", no "/" or "\", no control character), else
// "elastic-agent-diagnostics.zip". A name from the server never leaves the
// working directory.
std::string bundle_file_name(const std::optional<std::string_view>& server_name);

}  // namespace wm::commands
