#pragma once
// `wendlectl role-binding`: roles granted to a member or a team for the whole
// tenant, an owner team or a label selector, with an expiry and a review
// date. The subject is looked up (lookups.hpp); roles and times are sent as
// typed. The commands are the rows of role_binding_family() (families.hpp);
// this is the family's argument record.

#include <optional>
#include <string>
#include <variant>

#include "wm/cli/cli.hpp"

namespace wm::commands {

struct RoleBindingCommand {
    struct List {
        bool due = false;
    };
    struct Create {
        std::optional<std::string> user;
        std::optional<std::string> team;
        std::string role;
        bool tenant = false;
        std::optional<std::string> owner;
        std::optional<std::string> selector;
        std::optional<std::string> expires;
        std::optional<std::string> review_due;
    };
    struct Review {
        std::string id;
        std::optional<std::string> next;
        std::optional<std::string> expires;
        bool no_expiry = false;
    };
    struct Delete {
        std::string id;
    };
    std::variant<List, Create, Review, Delete> command;

    static void augment_subcommands(cli::Command& cmd);
    static RoleBindingCommand from_arg_matches(const cli::ArgMatches& matches);
};

}  // namespace wm::commands
