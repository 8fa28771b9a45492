#pragma once
// `wendlectl targets`: target sets, their numbered versions, the runs that
// wrote them, and pushes that replace a pushed set's targets. The commands are
// the rows of targets_family() (families.hpp); this is the family's argument
// record and the path of one set.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "wm/cli/cli.hpp"

namespace wm::commands {

struct TargetsCommand {
    struct List {};
    struct Show {
        std::string name;
        std::optional<std::int32_t> version;
        std::optional<std::string> q;
    };
    struct Versions {
        std::string name;
    };
    struct Diff {
        std::string name;
        std::int32_t version = 0;
        std::optional<std::int32_t> against;
    };
    struct Runs {
        std::string name;
    };
    struct Push {
        std::string name;
        std::filesystem::path file;
        bool dry_run = false;
    };
    std::variant<List, Show, Versions, Diff, Runs, Push> command;

    static void augment_subcommands(cli::Command& cmd);
    static TargetsCommand from_arg_matches(const cli::ArgMatches& matches);
};

// "/api/v1/targets/{name}", the name as one encoded path segment; "", "." and
// ".." are the usage error of object_segment.
std::string target_api_path(std::string_view name);

}  // namespace wm::commands
