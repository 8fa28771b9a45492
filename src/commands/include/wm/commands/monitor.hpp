#pragma once
// `wendlectl monitor`: monitors with their runners and latest results, one
// monitor in detail, and a run now. The commands are the rows of
// monitor_family() (families.hpp); this is the family's argument record and
// the exit code of a run.

#include <optional>
#include <string>
#include <variant>

#include "wm/cli/cli.hpp"
#include "wm/core/json_fwd.hpp"

namespace wm::commands {

struct MonitorCommand {
    struct List {
        std::optional<std::string> status;
        std::optional<std::string> test;
    };
    struct Show {
        std::string name;
    };
    struct Run {
        std::string name;
        std::optional<std::string> runner;  // host name or agent id; none: every runner
    };
    std::variant<List, Show, Run> command;

    // The family's subcommands, from its rows.
    static void augment_subcommands(cli::Command& cmd);
    static MonitorCommand from_arg_matches(const cli::ArgMatches& matches);
};

// 0 when the run reply's "items" is an array whose every element has the
// result "passed" exactly (an empty array too); otherwise 3.
int monitor_run_exit_code(const Json& reply);

}  // namespace wm::commands
