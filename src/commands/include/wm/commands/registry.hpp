#pragma once
// The command registry: every command a user can run, with its path, effect
// class, about text, usage line, arguments and whether the browser
// assistant's shell offers it. Derived from the same grammar the program
// parses with, and the effect from the same rows (family.hpp).

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wm/cli/cli.hpp"
#include "wm/commands/family.hpp"
#include "wm/core/json_fwd.hpp"

namespace wm::commands {

// The effect in the row of a command path; none when no row has the path or
// the row is a group.
std::optional<CommandEffect> effect_of(std::string_view path);

struct RegistryArg {
    std::string name;
    std::optional<std::string> long_name;
    std::optional<char> short_name;
    bool positional = false;
    bool required = false;
    bool takes_value = false;
    bool multiple = false;
    std::vector<std::string> values;
    std::optional<std::string> default_value;
    std::string help;

    // None for hidden arguments and the help and version options.
    static std::optional<RegistryArg> from_arg(const cli::Arg& arg);
    Json to_json() const;
};

struct RegistryEntry {
    std::string name;
    CommandEffect effect = CommandEffect::LocalRead;
    std::string about;
    std::string usage;
    std::vector<RegistryArg> args;
    bool assistant = false;

    // `parent_path` is the words before the command's name, starting with the
    // program name. Stops the program when the path has no effect: a broken
    // table, since every listed command has a row.
    static RegistryEntry from_command(const std::string& path, const cli::Command& cmd, std::string_view parent_path);
    Json to_json() const;
};

struct CommandPath {
    std::string path;          // "spec pull"
    std::string parent_usage;  // "wendlectl spec"
    const cli::Command* command;
};

// Appends the commands below `cmd` (depth first, a command before its
// descendants): those without subcommands other than `help`, or whose
// subcommand is optional. The parser's own `help` is skipped.
void collect_command_paths(const std::string& prefix, const std::string& usage_prefix, const cli::Command& cmd,
                           std::vector<CommandPath>& out);

std::vector<RegistryEntry> registry_entries();
std::vector<RegistryEntry> assistant_registry_entries();
// {"commands": [...], "global_args": [...], "program": ..., "version": "1.1.0"}.
Json registry_document(bool assistant);

}  // namespace wm::commands
