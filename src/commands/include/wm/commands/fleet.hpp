#pragma once
// The fleet listing commands and the host command: `agents` (list, summary,
// pipelines), `hosts`, `placements` and `host` (show, label, forget, owner,
// set-availability). Each family has its argument records with their grammar
// (`augment_*`) and reader (`from_arg_matches`, throwing a parse error), and
// one handler that sends its requests through the ApiClient of the output
// context, prints the reply and returns the exit code (throws wm::Error).

#include <any>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "wm/api/request.hpp"
#include "wm/cli/cli.hpp"
#include "wm/core/interrupt.hpp"
#include "wm/core/json_fwd.hpp"
#include "wm/core/kinds.hpp"

namespace wm::output {
struct OutputContext;
}

namespace wm::commands {

struct Command;

// --- agents -----------------------------------------------------------------

// The filters of the list form; they sit directly on `agents`.
struct AgentFilter {
    std::optional<std::string> selector;
    std::vector<AgentKind> kind;  // every --kind, split at ","
    std::optional<std::string> health;
    std::optional<std::string> sync;
    std::optional<std::string> sync_reason;
    std::optional<std::string> version;

    static AgentFilter from_arg_matches(const cli::ArgMatches& matches);
};

struct AgentsSummary {
    std::vector<std::string> by;  // at least one, split at ","
    std::optional<std::string> selector;
    std::optional<AgentKind> kind;
};

struct AgentsPipelines {
    std::string measure = "errors";
    std::uint32_t minutes = 60;
    std::optional<std::string> kind;  // vector, telegraf or logstash
    std::optional<std::string> selector;
    std::uint32_t limit = 20;
};

using AgentsCommand = std::variant<AgentsSummary, AgentsPipelines>;

struct AgentsArgs {
    std::optional<AgentsCommand> command;
    AgentFilter filter;
    std::optional<std::string> sort;

    static void augment_args(cli::Command& cmd);
    static AgentsArgs from_arg_matches(const cli::ArgMatches& matches);
};

int run_agents_command(const AgentsArgs& args, output::OutputContext& ctx);

// --- hosts and placements ----------------------------------------------------

struct HostsArgs {
    std::optional<std::string> selector;
    std::optional<std::string> kind;
    std::optional<std::string> sort;

    static void augment_args(cli::Command& cmd);
    static HostsArgs from_arg_matches(const cli::ArgMatches& matches);
};

int run_hosts_command(const HostsArgs& args, output::OutputContext& ctx);
int run_placements_command(output::OutputContext& ctx);

// --- host ---------------------------------------------------------------------

// Label changes by key: a text sets the manual label, null removes it.
using LabelChanges = std::map<std::string, std::optional<std::string>>;

// "KEY=VALUE" sets, "KEY-" removes (the "=" rule first); a later argument for
// a key wins. Anything else fails with "expected KEY=VALUE or KEY-, got {quoted}".
LabelChanges parse_label_changes(const std::vector<std::string>& arguments);

struct HostCommand {
    struct Show {
        std::string host;
    };
    struct Label {
        std::string host;
        std::vector<std::string> labels;
    };
    struct Forget {
        std::string host;
    };
    struct Owner {
        std::string selector;
        std::optional<std::string> team;
        bool none = false;
    };
    struct SetAvailability {
        std::string host;
        std::string availability;  // always_on or intermittent
    };
    std::variant<Show, Label, Forget, Owner, SetAvailability> command;

    static void augment_subcommands(cli::Command& cmd);
    static HostCommand from_arg_matches(const cli::ArgMatches& matches);
};

int run_host_command(const HostCommand& command, output::OutputContext& ctx);

// --- shared by the fleet handlers -----------------------------------------

// The context's API client; "no server: ..." when the context has none.
api::ApiClient& fleet_client(const output::OutputContext& ctx);
// The context's Ctrl-C watch, or the process's when it has none.
Interrupt& fleet_interrupt(const output::OutputContext& ctx);

// --- rows of the table of families -----------------------------------------

std::any read_agents(const cli::ArgMatches& matches);
int run_agents(const Command& command, output::OutputContext& ctx);
std::any read_hosts(const cli::ArgMatches& matches);
int run_hosts(const Command& command, output::OutputContext& ctx);
int run_placements(const Command& command, output::OutputContext& ctx);
std::any read_host(const cli::ArgMatches& matches);
int run_host(const Command& command, output::OutputContext& ctx);

}  // namespace wm::commands
