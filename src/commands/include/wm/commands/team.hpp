#pragma once
// `wendlectl team`: the tenant's teams and their members. Teams are named by
// slug or id (resolve_team_id), members by subject, e-mail address, display
// name or id (resolve_member_id; lookups.hpp). The commands are the rows of
// team_family() (families.hpp); these are the family's argument records.

#include <optional>
#include <string>
#include <variant>

#include "wm/cli/cli.hpp"

namespace wm::commands {

struct TeamMemberCommand {
    struct Add {
        std::string team;
        std::string user;
    };
    struct Remove {
        std::string team;
        std::string user;
    };
    std::variant<Add, Remove> command;

    static TeamMemberCommand from_arg_matches(const cli::ArgMatches& matches);
};

struct TeamCommand {
    struct List {};
    struct Show {
        std::string team;
    };
    struct Create {
        std::string slug;
        std::optional<std::string> display_name;
        std::optional<std::string> external_id;
    };
    struct Update {
        std::string team;
        std::optional<std::string> display_name;
        std::optional<std::string> external_id;
    };
    struct Delete {
        std::string team;
    };
    std::variant<List, Show, Create, Update, Delete, TeamMemberCommand> command;

    static void augment_subcommands(cli::Command& cmd);
    static TeamCommand from_arg_matches(const cli::ArgMatches& matches);
};

}  // namespace wm::commands
