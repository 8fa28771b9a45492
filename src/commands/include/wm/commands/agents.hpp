#pragma once
// `wendlectl agents`: the agent instances the server knows (the list form),
// their counts grouped by keys (`agents summary`) and the pipeline agents
// ranked by a component measure (`agents pipelines`). The commands are the
// rows of agents_family() (families.hpp); these are their argument records.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "wm/cli/cli.hpp"
#include "wm/core/kinds.hpp"

namespace wm::commands {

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

    // The family's grammar, from its rows: the list options and the two subcommands.
    static void augment_args(cli::Command& cmd);
    static AgentsArgs from_arg_matches(const cli::ArgMatches& matches);
};

}  // namespace wm::commands
