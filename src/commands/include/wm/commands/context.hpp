#pragma once
// `wendlectl context list|use`: the rows of context_family() (families.hpp);
// the top-level task runs them itself. `json` is true under the global
// `--output json`. Throws wm::Error.

#include <string>

#include "wm/api/env_settings.hpp"
#include "wm/cli/cli.hpp"
#include "wm/commands/process_io.hpp"

namespace wm::commands {

struct ContextCommand {
    enum class Kind { List, Use };
    Kind kind = Kind::List;
    std::string name;  // for Use

    // The family's subcommands, from its rows.
    static void augment_subcommands(cli::Command& cmd);
    static ContextCommand from_arg_matches(const cli::ArgMatches& matches);
};

void run_context_command(const ContextCommand& command, ProcessIo& io, const api::EnvSettings& env, bool json);

}  // namespace wm::commands
