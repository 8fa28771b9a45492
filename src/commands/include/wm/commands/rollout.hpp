#pragma once
// `wendlectl rollout`, `releases` and `pin`: rollouts of a new revision to the
// agents of one kind, the release pointer of each kind, and pins that hold
// agents at a revision. The commands are the rows of rollout_family(),
// releases_family() and pin_family() (families.hpp); these are the argument
// records of the families and the pieces other code may reuse.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "wm/cli/cli.hpp"
#include "wm/commands/value_enums.hpp"
#include "wm/core/json_fwd.hpp"

namespace wm::output {
struct OutputContext;
}

namespace wm {
class Interrupt;
}

namespace wm::commands {

// The rollout and a reason of the six actions (pause, resume, advance, abort,
// approve, start-stage).
struct RolloutAct {
    std::string ro;
    std::optional<std::string> reason;

    static void augment_args(cli::Command& cmd);
    static RolloutAct from_arg_matches(const cli::ArgMatches& matches);
};

struct RolloutCommand {
    struct List {
        std::optional<std::string> state;
    };
    struct Show {
        std::string ro;
    };
    struct Start {
        AgentKind kind{};
        std::optional<std::int64_t> to;
        std::optional<std::string> policy;
    };
    // One of the six actions: its path segment ("pause", ..., "start-stage").
    struct Action {
        std::string segment;
        RolloutAct act;
    };
    struct Wait {
        std::string ro;
    };
    std::variant<List, Show, Start, Action, Wait> command;

    static void augment_subcommands(cli::Command& cmd);
    static RolloutCommand from_arg_matches(const cli::ArgMatches& matches);
};

struct PinCommand {
    struct List {};
    struct Create {
        std::int64_t revision = 0;
        std::optional<std::string> selector;
        std::vector<AgentKind> kind;
        std::optional<std::string> agent;
        std::string reason;
        std::optional<std::string> from;
        std::optional<std::string> until;
    };
    struct Delete {
        std::string id;
    };
    std::variant<List, Create, Delete> command;

    static void augment_subcommands(cli::Command& cmd);
    static PinCommand from_arg_matches(const cli::ArgMatches& matches);
};

// "/api/v1/rollouts/{id}", the id as one path segment; "", "." and ".." are
// refused with a usage error.
std::string rollout_api_path(std::string_view id);

// What `rollout wait` reports of one poll: the progress line, and the exit
// code once the rollout has ended (0 completed, 3 halted or aborted).
struct RolloutPoll {
    std::string line;
    std::optional<int> exit_code;
};
RolloutPoll read_rollout_poll(const Json& rollout);

}  // namespace wm::commands
