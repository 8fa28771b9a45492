#pragma once
// `wendlectl diff [PATHS]... [--stat]`: how the working files differ from the
// base tree, as unified diffs, as a per-file summary that groups the
// replacements made in several files, or as one JSON object. Purely local.
// A file that validates is shown in its canonical text, so formatting alone
// never shows; one that does not is shown as it is. The command is the row of
// diff_family() (families.hpp).

#include <string>
#include <vector>

#include "wm/cli/cli.hpp"
#include "wm/commands/working_copy.hpp"

namespace wm::output {
struct OutputContext;
}

namespace wm::commands {

struct DiffArgs {
    std::vector<std::string> paths;  // files or directories; none means all
    bool stat = false;

    // The row's grammar: PATHS and --stat.
    static void augment_args(cli::Command& cmd);
    static DiffArgs from_arg_matches(const cli::ArgMatches& matches);
};

// The --stat text of `changes` (the overlay as shown) against the base tree.
std::string format_diff_stat(const SpecFileMap& base, const Overlay& changes);

// Returns 0 whether or not differences exist; throws wm::Error.
int run_diff_command(const output::OutputContext& ctx, const DiffArgs& args);

}  // namespace wm::commands
