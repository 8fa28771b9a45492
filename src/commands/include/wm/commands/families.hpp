#pragma once
// The table of the 51 top-level commands, in the order that help lists them.
//
// Each row names the command, its about text, what it carries, and three
// entry points of its family: `augment` declares the family's arguments or
// subcommands on the command (run only when the command is first needed),
// `read` turns the command's parse result into the family's record (throwing
// a parse error), and `run` is the handler the dispatcher awaits. A family
// provides its three functions in its own source file and the row points at
// them; families not built yet point at the placeholders of stub_families.cpp.
//
// Plugging in a family, e.g. `host` in host.cpp:
//   void augment_host(cli::Command& cmd);            // adds show, label, ...
//   std::any read_host(const cli::ArgMatches& m);     // returns a HostCommand
//   int run_host(const Command& c, output::OutputContext& ctx) {
//       return run_host_command(std::any_cast<const HostCommand&>(c.record), ctx);
//   }
// then point the `host` row at these three and drop its placeholder rows.

#include <any>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "wm/cli/cli.hpp"

namespace wm::output {
struct OutputContext;
}

namespace wm::commands {

struct Command;

enum class Carries { Nothing, Args, Subcommands };

using AugmentFn = void (*)(cli::Command& cmd);
using ReadFn = std::any (*)(const cli::ArgMatches& matches);
// Gets the chosen command (its record is what `read` returned, empty when the
// row has no reader). Returns the exit code or throws wm::Error.
using RunFn = int (*)(const Command& command, output::OutputContext& ctx);

struct TopLevelCommand {
    std::string_view name;
    std::string_view about;
    Carries carries;
    AugmentFn augment;  // null: no arguments
    ReadFn read;        // null: the parse result is all the handler needs
    RunFn run;          // null for login and context (the top-level task runs them)
};

inline constexpr std::size_t kTopLevelCount = 51;
const std::array<TopLevelCommand, kTopLevelCount>& top_level_commands();
// Position of the command named exactly `name`, or none.
std::optional<std::size_t> top_level_index(std::string_view name);

// The full path of the command that `matches` (a top-level command's parse
// result) selected, e.g. "agent diagnostics list".
std::string command_path(std::string_view top_level, const cli::ArgMatches& matches);

// The handler of a command whose family is not part of this build: throws
// "{path} is not available in this build" (exit code 1).
[[noreturn]] void run_unavailable(std::string_view top_level, const cli::ArgMatches& matches);

}  // namespace wm::commands
