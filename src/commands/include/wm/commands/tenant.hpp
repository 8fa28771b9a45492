#pragma once
// The argument record of `wendlectl tenant`, whose family is the
// administration's. Its grammar is known before the family is built.

#include "wm/cli/cli.hpp"

namespace wm::commands {

struct TenantCommand {
    enum class Kind { Show };
    Kind kind = Kind::Show;

    // The family's subcommands, from its rows.
    static void augment_subcommands(cli::Command& cmd);
    static TenantCommand from_arg_matches(const cli::ArgMatches& matches);
};

}  // namespace wm::commands
