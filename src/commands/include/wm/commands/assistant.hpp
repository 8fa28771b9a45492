#pragma once
// `wendlectl assistant providers`: the assistant's model providers. The
// commands are the rows of assistant_family() (families.hpp); these are the
// family's argument records.

#include <filesystem>
#include <variant>

#include "wm/cli/cli.hpp"

namespace wm::commands {

struct AssistantProvidersCommand {
    struct Get {};
    struct Set {
        std::filesystem::path file;
    };
    std::variant<Get, Set> command;

    // The subcommands of `assistant providers`, from the family's rows.
    static void augment_subcommands(cli::Command& cmd);
    static AssistantProvidersCommand from_arg_matches(const cli::ArgMatches& matches);
};

struct AssistantCommand {
    std::variant<AssistantProvidersCommand> command;

    // The family's subcommands, from its rows.
    static void augment_subcommands(cli::Command& cmd);
    static AssistantCommand from_arg_matches(const cli::ArgMatches& matches);
};

}  // namespace wm::commands
