#pragma once
// The argument record of `wendlectl validate`, one of the previews
// (src/commands/preview/).

#include <string>
#include <vector>

#include "wm/cli/cli.hpp"

namespace wm::commands {

struct ValidateArgs {
    std::vector<std::string> paths;

    // The optional, repeatable PATHS positional in the group ValidateArgs.
    static void augment_args(cli::Command& cmd);
    static ValidateArgs from_arg_matches(const cli::ArgMatches& matches);
};

}  // namespace wm::commands
