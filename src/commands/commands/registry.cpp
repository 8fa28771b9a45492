#include "wm/commands/registry.hpp"

#include <cstdio>
#include <cstdlib>

#include "wm/commands/families.hpp"
#include "wm/commands/root.hpp"
#include "wm/core/json.hpp"
#include "wm/core/utf8.hpp"
#include "wm/core/version.hpp"

namespace wm::commands {

std::optional<CommandEffect> effect_of(std::string_view path) {
    const CommandRow* row = find_row(path);
    if (row == nullptr) return std::nullopt;
    return row->effect;
}

std::optional<RegistryArg> RegistryArg::from_arg(const cli::Arg& arg) {
    if (arg.is_hidden() || arg.get_action() == cli::ArgAction::Help || arg.get_action() == cli::ArgAction::Version) {
        return std::nullopt;
    }
    RegistryArg out;
    out.name = arg.id();
    out.long_name = arg.get_long();
    out.short_name = arg.get_short();
    out.positional = !arg.get_long() && !arg.get_short();
    out.required = arg.is_required();
    out.takes_value = arg.takes_value();
    out.multiple = arg.is_multiple();
    if (out.takes_value) out.values = arg.get_possible_values();
    if (!arg.get_default_values().empty()) out.default_value = utf8::lossy(arg.get_default_values().front());
    out.help = arg.get_help();
    return out;
}

Json RegistryArg::to_json() const {
    Json j = Json::object();
    if (default_value) j["default"] = *default_value;
    j["help"] = help;
    if (long_name) j["long"] = *long_name;
    j["multiple"] = multiple;
    j["name"] = name;
    j["positional"] = positional;
    j["required"] = required;
    if (short_name) j["short"] = std::string(1, *short_name);
    j["takes_value"] = takes_value;
    if (!values.empty()) j["values"] = values;
    return j;
}

namespace {

std::vector<RegistryArg> registry_args(const cli::Command& cmd) {
    std::vector<RegistryArg> out;
    for (const cli::Arg& arg : cmd.get_args()) {
        if (auto r = RegistryArg::from_arg(arg)) out.push_back(std::move(*r));
    }
    return out;
}

bool offered_to_assistant(std::string_view path, CommandEffect effect) {
    if (effect == CommandEffect::RemoteWrite) return false;
    return path != "login" && path != "commands" && path != "context use" && path != "context list";
}

}  // namespace

RegistryEntry RegistryEntry::from_command(const std::string& path, const cli::Command& cmd, std::string_view parent_path) {
    auto effect = effect_of(path);
    if (!effect) {
        std::fprintf(stderr, "command %s has no row in the command tables\n", path.c_str());
        std::abort();
    }
    RegistryEntry entry;
    entry.name = path;
    entry.effect = *effect;
    entry.about = cmd.get_about();
    entry.usage = cmd.render_usage(parent_path);
    entry.args = registry_args(cmd);
    entry.assistant = offered_to_assistant(path, *effect);
    return entry;
}

Json RegistryEntry::to_json() const {
    Json j = Json::object();
    j["about"] = about;
    Json list = Json::array();
    for (const RegistryArg& a : args) list.push_back(a.to_json());
    j["args"] = std::move(list);
    j["assistant"] = assistant;
    j["effect"] = std::string(effect_name(effect));
    j["name"] = name;
    j["usage"] = usage;
    return j;
}

void collect_command_paths(const std::string& prefix, const std::string& usage_prefix, const cli::Command& cmd,
                           std::vector<CommandPath>& out) {
    for (const cli::Command& sub : cmd.get_subcommands()) {
        if (sub.get_name() == "help") continue;
        std::string path = prefix.empty() ? sub.get_name() : prefix + " " + sub.get_name();
        bool has_own = false;
        for (const cli::Command& s : sub.get_subcommands()) {
            if (s.get_name() != "help") has_own = true;
        }
        if (!has_own || !sub.is_subcommand_required()) out.push_back(CommandPath{path, usage_prefix, &sub});
        collect_command_paths(path, usage_prefix + " " + sub.get_name(), sub, out);
    }
}

namespace {

cli::Command built_grammar() {
    cli::Command root = Cli::build_command();
    root.build_all();
    return root;
}

std::vector<RegistryEntry> entries_of(const cli::Command& root) {
    std::vector<CommandPath> paths;
    collect_command_paths("", root.get_name(), root, paths);
    std::vector<RegistryEntry> entries;
    entries.reserve(paths.size());
    for (const CommandPath& p : paths) entries.push_back(RegistryEntry::from_command(p.path, *p.command, p.parent_usage));
    return entries;
}

std::vector<RegistryEntry> only_assistant(std::vector<RegistryEntry> entries) {
    std::vector<RegistryEntry> out;
    for (RegistryEntry& e : entries) {
        if (e.assistant) out.push_back(std::move(e));
    }
    return out;
}

}  // namespace

std::vector<RegistryEntry> registry_entries() { return entries_of(built_grammar()); }

std::vector<RegistryEntry> assistant_registry_entries() { return only_assistant(registry_entries()); }

Json registry_document(bool assistant) {
    cli::Command root = built_grammar();
    Json global_args = Json::array();
    for (const RegistryArg& a : registry_args(root)) global_args.push_back(a.to_json());
    std::vector<RegistryEntry> entries = entries_of(root);
    if (assistant) entries = only_assistant(std::move(entries));
    Json commands = Json::array();
    for (const RegistryEntry& e : entries) commands.push_back(e.to_json());
    Json doc = Json::object();
    doc["commands"] = std::move(commands);
    doc["global_args"] = std::move(global_args);
    doc["program"] = assistant ? "wm" : kProgramName;
    doc["version"] = kVersion;
    return doc;
}

}  // namespace wm::commands
