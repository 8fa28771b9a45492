#pragma once
// `wendlectl environment`: the Environments of the head revision, and one
// with its values, matching runners and the tests that use it. The commands
// are the rows of environment_family() (families.hpp); this is the family's
// argument record.

#include <string>
#include <variant>

#include "wm/cli/cli.hpp"

namespace wm::commands {

struct EnvironmentCommand {
    struct List {};
    struct Show {
        std::string name;  // as typed
    };
    std::variant<List, Show> command;

    // The family's subcommands, from its rows.
    static void augment_subcommands(cli::Command& cmd);
    static EnvironmentCommand from_arg_matches(const cli::ArgMatches& matches);
};

}  // namespace wm::commands
