#pragma once
// `wendlectl token`: the tenant's API tokens. `create` prints the new
// token's secret once, alone on standard output (shown_once.hpp). The
// commands are the rows of token_family() (families.hpp); this is the
// family's argument record.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "wm/cli/cli.hpp"

namespace wm::commands {

struct TokenCommand {
    struct List {};
    struct Create {
        std::string name;
        std::optional<std::string> service_account;  // an id or a name
        std::vector<std::string> roles;              // in command-line order
        std::optional<std::string> expires;
    };
    struct Revoke {
        std::string id;
    };
    std::variant<List, Create, Revoke> command;

    static void augment_subcommands(cli::Command& cmd);
    static TokenCommand from_arg_matches(const cli::ArgMatches& matches);
};

}  // namespace wm::commands
