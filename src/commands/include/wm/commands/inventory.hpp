#pragma once
// `wendlectl inventory`: the records of an inventory connection, replaced
// from a local CSV or JSON file and listed with whether their hosts report.
// The commands are the rows of inventory_family() (families.hpp); this is
// the family's argument record.

#include <filesystem>
#include <string>
#include <variant>

#include "wm/cli/cli.hpp"

namespace wm::commands {

struct InventoryCommand {
    struct Push {
        std::string connection;
        std::filesystem::path file;
        bool dry_run = false;
    };
    struct Records {
        std::string connection;
        bool missing = false;
    };
    std::variant<Push, Records> command;

    static void augment_subcommands(cli::Command& cmd);
    static InventoryCommand from_arg_matches(const cli::ArgMatches& matches);
};

}  // namespace wm::commands
