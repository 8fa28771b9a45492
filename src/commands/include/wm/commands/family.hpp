#pragma once
// A command family is one table: a row per command, the top-level command
// first, then every command below it (a parent before its children, in the
// order help lists them). Everything else reads the rows: the grammar the
// program parses with, help, the dispatcher, the command registry and
// `commands --json`. A row holds
//
//   path     the command words below the program name ("host show")
//   about    the line that help shows
//   effect   what running it may change (the registry's class); a group row,
//            which only holds subcommands, has none and requires one of them
//   grammar  declares the command's own arguments (null: it takes none)
//   handler  runs it with a call context (null: not dispatched; groups, and
//            `login` and `context`, which the top-level task runs)
//
// A family defines its table in its own folder, e.g. src/commands/host/:
//
//   Family host_family() {
//       static constexpr CommandRow kRows[] = {
//           group("host", "One host"),
//           {"host show", "Labels by source, agents, matching layers", CommandEffect::RemoteRead,
//            &show_grammar, &run_show},
//           ...
//       };
//       return kRows;
//   }
//
// docs/adding-a-command.md walks through a family from row to test.

#include <optional>
#include <span>
#include <string_view>

#include "wm/cli/cli.hpp"

namespace wm::commands {

class Call;

enum class CommandEffect { LocalRead, LocalStage, RemoteRead, RemoteStage, RemoteRun, RemoteWrite };

// "local-read", "local-stage", "remote-read", "remote-stage", "remote-run", "remote-write".
std::string_view effect_name(CommandEffect effect);

using Grammar = void (*)(cli::Command& cmd);
// Returns the exit code or throws wm::Error.
using Handler = int (*)(Call& call);

struct CommandRow {
    std::string_view path;
    std::string_view about;
    std::optional<CommandEffect> effect;
    Grammar grammar = nullptr;
    Handler handler = nullptr;

    bool is_group() const { return !effect.has_value(); }
    // The last word of the path: the command's own name.
    std::string_view name() const;
};

// A row that only holds subcommands.
constexpr CommandRow group(std::string_view path, std::string_view about) { return {path, about, std::nullopt}; }

using Family = std::span<const CommandRow>;

// Fills `cmd`, the command of the family's first row: that row's grammar, and
// every further row as a subcommand below its parent. Group rows require a
// subcommand and show their help when given none.
void add_family(cli::Command& cmd, Family family);

// The rows of one command within `family` (the row whose path is `path` and
// every row below it), to fill that command alone with add_family; empty when
// no row has that path.
Family subfamily(Family family, std::string_view path);

}  // namespace wm::commands
