#pragma once
// `wendlectl user`: the tenant's members. Lists them, adds a local user, and
// disables or enables a member named by id, subject, e-mail address or
// display name (resolve_member_id, lookups.hpp). The commands are the rows of
// user_family() (families.hpp); this is the family's argument record.

#include <string>
#include <variant>

#include "wm/cli/cli.hpp"

namespace wm::commands {

struct UserCommand {
    struct List {};
    struct Add {
        std::string username;
    };
    struct Disable {
        std::string user;
    };
    struct Enable {
        std::string user;
    };
    std::variant<List, Add, Disable, Enable> command;

    static void augment_subcommands(cli::Command& cmd);
    static UserCommand from_arg_matches(const cli::ArgMatches& matches);
};

}  // namespace wm::commands
