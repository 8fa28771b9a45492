#pragma once
// `wendlectl service-account`: the tenant's service accounts, which own API
// tokens. Lists them, creates one and deletes one named by id or name
// (resolve_object_id, lookups.hpp). The commands are the rows of
// service_account_family() (families.hpp); this is the family's argument
// record.

#include <optional>
#include <string>
#include <variant>

#include "wm/cli/cli.hpp"

namespace wm::commands {

struct ServiceAccountCommand {
    struct List {};
    struct Create {
        std::string name;
        std::optional<std::string> description;
        std::optional<std::string> owner;
    };
    struct Delete {
        std::string account;  // an id or a name
    };
    std::variant<List, Create, Delete> command;

    static void augment_subcommands(cli::Command& cmd);
    static ServiceAccountCommand from_arg_matches(const cli::ArgMatches& matches);
};

}  // namespace wm::commands
