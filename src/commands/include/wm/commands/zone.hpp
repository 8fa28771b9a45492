#pragma once
// `wendlectl zone`: network zones, a CIDR with labels. The commands are the
// rows of zone_family() (families.hpp); this is the family's argument record.

#include <string>
#include <variant>
#include <vector>

#include "wm/cli/cli.hpp"

namespace wm::commands {

struct ZoneCommand {
    struct List {};
    struct Create {
        std::string cidr;
        std::vector<std::string> labels;  // KEY=VALUE as typed
    };
    struct Delete {
        std::string id;  // the zone's id or its CIDR
    };
    std::variant<List, Create, Delete> command;

    // The family's subcommands, from its rows.
    static void augment_subcommands(cli::Command& cmd);
    static ZoneCommand from_arg_matches(const cli::ArgMatches& matches);
};

}  // namespace wm::commands
