#pragma once
// `wendlectl spec pull [DIR] [--revision N]`: writes the spec tree of one
// revision (the latest by default) into a directory and makes it a working
// copy. It refuses to overwrite local work: a working copy with changes, a
// directory inside a working copy, a plain directory that holds spec files.
// The command is a row of spec_family() (families.hpp).

#include <cstdint>
#include <optional>
#include <string>

#include "wm/cli/cli.hpp"

namespace wm::commands {

class Call;

struct PullArgs {
    std::optional<std::string> dir;
    std::optional<std::int64_t> revision;

    // The row's grammar: DIR and --revision.
    static void augment_args(cli::Command& cmd);
    static PullArgs from_arg_matches(const cli::ArgMatches& matches);
};

// Prints "r{revision}: {files} files in {dir}" (or its JSON object) and
// returns 0; throws wm::Error.
int run_spec_pull_command(Call& call, const PullArgs& args);

}  // namespace wm::commands
