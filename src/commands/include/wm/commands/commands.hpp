#pragma once
// `wendlectl commands [--json] [--assistant]`: the command registry as a table
// (COMMAND, EFFECT, PURPOSE) or as the JSON document the assistant reads. The
// command is the row of commands_family() (families.hpp).

#include "wm/cli/cli.hpp"

namespace wm::output {
struct OutputContext;
}

namespace wm::commands {

struct CommandsArgs {
    bool json = false;
    bool assistant = false;

    // The row's grammar: the flags --json and --assistant.
    static void augment_args(cli::Command& cmd);
    static CommandsArgs from_arg_matches(const cli::ArgMatches& matches);
};

// Returns 0; a failed write to standard output is thrown as wm::Error. The
// form is chosen by --json alone, not by the global --output.
int run_commands_command(const CommandsArgs& args, output::OutputContext& ctx);

}  // namespace wm::commands
