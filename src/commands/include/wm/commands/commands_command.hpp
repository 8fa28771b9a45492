#pragma once
// `wendlectl commands [--json] [--assistant]`: the command registry as a table
// (COMMAND, EFFECT, PURPOSE) or as the JSON document the assistant reads.

#include "wm/commands/core_args.hpp"

namespace wm::output {
struct OutputContext;
}

namespace wm::commands {

// Returns 0; a failed write to standard output is thrown as wm::Error.
int run_commands_command(const CommandsArgs& args, output::OutputContext& ctx);

}  // namespace wm::commands
