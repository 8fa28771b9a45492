#pragma once
// `usage`: the hosts whose wendlemarch-agent collects software usage, and for
// one host what it is configured to collect and how collection goes.

#include <any>
#include <string>
#include <variant>

#include "wm/cli/cli.hpp"
#include "wm/core/json_fwd.hpp"

namespace wm::output {
struct OutputContext;
}

namespace wm::commands {

struct Command;

struct UsageCommand {
    struct List {};
    struct Show {
        std::string host;  // host name or agent id, as typed
    };
    std::variant<List, Show> command;

    static void augment_subcommands(cli::Command& cmd);
    static UsageCommand from_arg_matches(const cli::ArgMatches& matches);
};

// The `usage` document of an agent configuration reply: its "content" read as
// JSON; null when the content is missing, not text, not JSON or has no usage.
Json usage_collects_of(const Json& config_reply);

// 0, or 3 from `usage list` when a listed host reports a collection error.
int run_usage_command(const UsageCommand& command, output::OutputContext& ctx);

std::any read_usage(const cli::ArgMatches& matches);
int run_usage(const Command& command, output::OutputContext& ctx);

}  // namespace wm::commands
