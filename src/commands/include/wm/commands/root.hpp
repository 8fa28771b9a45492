#pragma once
// The root of the command-line grammar: the program's name, version and about
// text, the three global options every command understands, the 51 top-level
// commands, and the root record a successful parse is read into.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "wm/cli/cli.hpp"
#include "wm/output/value_lists.hpp"

namespace wm::commands {

inline constexpr const char* kProgramName = "wendlectl";
inline constexpr const char* kRootAbout = "Command-line client of the Wendlemarch management API";

struct Global {
    OutputFormat output = OutputFormat::Table;
    bool no_wait = false;
    std::optional<std::string> context;

    // Adds `output` (-o, --output), `no_wait` (--no-wait) and `context`
    // (--context, falling back to WENDLECTL_CONTEXT), all global.
    static void augment_args(cli::Command& cmd);
    static Global from_arg_matches(const cli::ArgMatches& matches);
};

// The chosen top-level command: its position in the table of families
// (families.hpp) and its parse result, which holds the subcommands chosen
// below it. A handler reads its arguments from that result.
struct Command {
    std::size_t index = 0;
    std::string name;
    cli::ArgMatches matches;

    // Adds the 51 top-level commands in table order, each filled from its
    // family's rows when first needed.
    static void augment_subcommands(cli::Command& root);
    static Command from_arg_matches(const cli::ArgMatches& root_matches);

    // The full command path ("agent diagnostics list").
    std::string path() const;
    // The parse result of the deepest command chosen: the one that runs.
    const cli::ArgMatches& leaf_matches() const;
};

struct Cli {
    Global global;
    Command command;

    // The root command `wendlectl` with version "1.1.0"; commands below the
    // root are filled in only when reached.
    static cli::Command build_command();
    static void augment_args(cli::Command& root);
    static Cli from_arg_matches(const cli::ArgMatches& matches);
};

}  // namespace wm::commands
