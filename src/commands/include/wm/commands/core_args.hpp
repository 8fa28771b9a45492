#pragma once
// The argument records of the commands that the client core serves itself:
// `login`, `context`, `commands`, `validate` (whose handler is the working
// copy's) and `tenant`. Each has a declaration (`augment_*`) and a reader
// (`from_arg_matches`) that throws a parse error (cli::ParseError) where grammar and reader
// disagree.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "wm/cli/cli.hpp"

namespace wm::commands {

struct LoginArgs {
    std::string server;
    std::optional<std::string> name;
    std::optional<std::filesystem::path> ca_cert;

    static void augment_args(cli::Command& cmd);
    static LoginArgs from_arg_matches(const cli::ArgMatches& matches);
};

struct ContextCommand {
    enum class Kind { List, Use };
    Kind kind = Kind::List;
    std::string name;  // for Use

    static void augment_subcommands(cli::Command& cmd);
    static ContextCommand from_arg_matches(const cli::ArgMatches& matches);
};

struct CommandsArgs {
    bool json = false;
    bool assistant = false;

    static void augment_args(cli::Command& cmd);
    static CommandsArgs from_arg_matches(const cli::ArgMatches& matches);
};

struct ValidateArgs {
    std::vector<std::string> paths;

    static void augment_args(cli::Command& cmd);
    static ValidateArgs from_arg_matches(const cli::ArgMatches& matches);
};

struct TenantCommand {
    enum class Kind { Show };
    Kind kind = Kind::Show;

    static void augment_subcommands(cli::Command& cmd);
    static TenantCommand from_arg_matches(const cli::ArgMatches& matches);
};

}  // namespace wm::commands
