#include "wm/commands/registry.hpp"

#include <cstdio>
#include <cstdlib>

#include "wm/commands/root.hpp"
#include "wm/core/json.hpp"
#include "wm/core/utf8.hpp"
#include "wm/core/version.hpp"

namespace wm::commands {

std::string_view effect_name(CommandEffect effect) {
    switch (effect) {
        case CommandEffect::LocalRead: return "local-read";
        case CommandEffect::LocalStage: return "local-stage";
        case CommandEffect::RemoteRead: return "remote-read";
        case CommandEffect::RemoteStage: return "remote-stage";
        case CommandEffect::RemoteRun: return "remote-run";
        case CommandEffect::RemoteWrite: return "remote-write";
    }
    return "local-read";
}

const std::array<EffectRow, kEffectCount> EFFECTS = {{
    {"context list", CommandEffect::LocalRead},
    {"commands", CommandEffect::LocalRead},
    {"status", CommandEffect::LocalRead},
    {"diff", CommandEffect::LocalRead},
    {"telegraf-parse", CommandEffect::LocalRead},
    {"vector-vrl", CommandEffect::LocalRead},
    {"mib", CommandEffect::LocalRead},
    {"context use", CommandEffect::LocalStage},
    {"restore", CommandEffect::LocalStage},
    {"rebase", CommandEffect::LocalStage},
    {"test import-chrome", CommandEffect::LocalStage},
    {"import telegraf", CommandEffect::LocalStage},
    {"import vector", CommandEffect::LocalStage},
    {"import logstash", CommandEffect::LocalStage},
    {"import alloy", CommandEffect::LocalStage},
    {"import otelcol", CommandEffect::LocalStage},
    {"import hiera", CommandEffect::LocalStage},
    {"import filebeat", CommandEffect::LocalStage},
    {"import winlogbeat", CommandEffect::LocalStage},
    {"login", CommandEffect::RemoteRead},
    {"spec pull", CommandEffect::RemoteRead},
    {"log", CommandEffect::RemoteRead},
    {"validate", CommandEffect::RemoteRead},
    {"render", CommandEffect::RemoteRead},
    {"explain", CommandEffect::RemoteRead},
    {"impact", CommandEffect::RemoteRead},
    {"changeset list", CommandEffect::RemoteRead},
    {"changeset show", CommandEffect::RemoteRead},
    {"hosts", CommandEffect::RemoteRead},
    {"host show", CommandEffect::RemoteRead},
    {"agents", CommandEffect::RemoteRead},
    {"agents summary", CommandEffect::RemoteRead},
    {"agents pipelines", CommandEffect::RemoteRead},
    {"agent show", CommandEffect::RemoteRead},
    {"agent config", CommandEffect::RemoteRead},
    {"agent pipeline", CommandEffect::RemoteRead},
    {"agent live", CommandEffect::RemoteRead},
    {"agent logs", CommandEffect::RemoteRead},
    {"agent events", CommandEffect::RemoteRead},
    {"agent diagnostics list", CommandEffect::RemoteRead},
    {"connector list", CommandEffect::RemoteRead},
    {"connector show", CommandEffect::RemoteRead},
    {"connector workloads", CommandEffect::RemoteRead},
    {"placements", CommandEffect::RemoteRead},
    {"releases", CommandEffect::RemoteRead},
    {"rollout list", CommandEffect::RemoteRead},
    {"rollout show", CommandEffect::RemoteRead},
    {"rollout wait", CommandEffect::RemoteRead},
    {"pin list", CommandEffect::RemoteRead},
    {"secret list", CommandEffect::RemoteRead},
    {"secret show", CommandEffect::RemoteRead},
    {"secret deliveries", CommandEffect::RemoteRead},
    {"test list", CommandEffect::RemoteRead},
    {"test show", CommandEffect::RemoteRead},
    {"test runs", CommandEffect::RemoteRead},
    {"test run-show", CommandEffect::RemoteRead},
    {"test history", CommandEffect::RemoteRead},
    {"test explore list", CommandEffect::RemoteRead},
    {"test explore runners", CommandEffect::RemoteRead},
    {"suite list", CommandEffect::RemoteRead},
    {"suite show", CommandEffect::RemoteRead},
    {"suite runs", CommandEffect::RemoteRead},
    {"suite run-show", CommandEffect::RemoteRead},
    {"monitor list", CommandEffect::RemoteRead},
    {"monitor show", CommandEffect::RemoteRead},
    {"environment list", CommandEffect::RemoteRead},
    {"environment show", CommandEffect::RemoteRead},
    {"runner list", CommandEffect::RemoteRead},
    {"runner show", CommandEffect::RemoteRead},
    {"usage list", CommandEffect::RemoteRead},
    {"usage show", CommandEffect::RemoteRead},
    {"catalog search", CommandEffect::RemoteRead},
    {"catalog show", CommandEffect::RemoteRead},
    {"user list", CommandEffect::RemoteRead},
    {"team list", CommandEffect::RemoteRead},
    {"team show", CommandEffect::RemoteRead},
    {"connection list", CommandEffect::RemoteRead},
    {"connection show", CommandEffect::RemoteRead},
    {"connection runs", CommandEffect::RemoteRead},
    {"connection cloud-setup", CommandEffect::RemoteRead},
    {"inventory records", CommandEffect::RemoteRead},
    {"targets list", CommandEffect::RemoteRead},
    {"targets show", CommandEffect::RemoteRead},
    {"targets versions", CommandEffect::RemoteRead},
    {"targets diff", CommandEffect::RemoteRead},
    {"targets runs", CommandEffect::RemoteRead},
    {"role-binding list", CommandEffect::RemoteRead},
    {"service-account list", CommandEffect::RemoteRead},
    {"token list", CommandEffect::RemoteRead},
    {"mcp-grant list", CommandEffect::RemoteRead},
    {"enrollment-token list", CommandEffect::RemoteRead},
    {"trust-anchor list", CommandEffect::RemoteRead},
    {"zone list", CommandEffect::RemoteRead},
    {"audit events", CommandEffect::RemoteRead},
    {"audit sink list", CommandEffect::RemoteRead},
    {"assistant providers get", CommandEffect::RemoteRead},
    {"tenant show", CommandEffect::RemoteRead},
    {"platform tenant list", CommandEffect::RemoteRead},
    {"platform tenant show", CommandEffect::RemoteRead},
    {"platform audit", CommandEffect::RemoteRead},
    {"changeset submit", CommandEffect::RemoteStage},
    {"changeset validate", CommandEffect::RemoteStage},
    {"changeset revert", CommandEffect::RemoteStage},
    {"agent tap", CommandEffect::RemoteRun},
    {"test try", CommandEffect::RemoteRun},
    {"test explore start", CommandEffect::RemoteRun},
    {"test explore do", CommandEffect::RemoteRun},
    {"test explore snapshot", CommandEffect::RemoteRun},
    {"test explore stop", CommandEffect::RemoteRun},
    {"suite run", CommandEffect::RemoteRun},
    {"suite cancel", CommandEffect::RemoteRun},
    {"monitor run", CommandEffect::RemoteRun},
    {"changeset review", CommandEffect::RemoteWrite},
    {"changeset merge", CommandEffect::RemoteWrite},
    {"changeset close", CommandEffect::RemoteWrite},
    {"host label", CommandEffect::RemoteWrite},
    {"host owner", CommandEffect::RemoteWrite},
    {"host set-availability", CommandEffect::RemoteWrite},
    {"host forget", CommandEffect::RemoteWrite},
    {"agent restart", CommandEffect::RemoteWrite},
    {"agent approve", CommandEffect::RemoteWrite},
    {"agent quarantine", CommandEffect::RemoteWrite},
    {"agent release", CommandEffect::RemoteWrite},
    {"agent action", CommandEffect::RemoteWrite},
    {"agent diagnostics request", CommandEffect::RemoteWrite},
    {"agent diagnostics download", CommandEffect::RemoteWrite},
    {"agent revoke-credential", CommandEffect::RemoteWrite},
    {"agent forget", CommandEffect::RemoteWrite},
    {"connector forget", CommandEffect::RemoteWrite},
    {"agent enroll", CommandEffect::RemoteWrite},
    {"rollout start", CommandEffect::RemoteWrite},
    {"rollout pause", CommandEffect::RemoteWrite},
    {"rollout resume", CommandEffect::RemoteWrite},
    {"rollout advance", CommandEffect::RemoteWrite},
    {"rollout abort", CommandEffect::RemoteWrite},
    {"rollout approve", CommandEffect::RemoteWrite},
    {"rollout start-stage", CommandEffect::RemoteWrite},
    {"pin create", CommandEffect::RemoteWrite},
    {"pin delete", CommandEffect::RemoteWrite},
    {"secret set", CommandEffect::RemoteWrite},
    {"secret disable", CommandEffect::RemoteWrite},
    {"test explore pair", CommandEffect::RemoteWrite},
    {"runner drain", CommandEffect::RemoteWrite},
    {"runner resume", CommandEffect::RemoteWrite},
    {"user add", CommandEffect::RemoteWrite},
    {"user disable", CommandEffect::RemoteWrite},
    {"user enable", CommandEffect::RemoteWrite},
    {"team create", CommandEffect::RemoteWrite},
    {"team update", CommandEffect::RemoteWrite},
    {"team delete", CommandEffect::RemoteWrite},
    {"team member add", CommandEffect::RemoteWrite},
    {"team member remove", CommandEffect::RemoteWrite},
    {"connection create", CommandEffect::RemoteWrite},
    {"connection update", CommandEffect::RemoteWrite},
    {"connection delete", CommandEffect::RemoteWrite},
    {"connection run", CommandEffect::RemoteWrite},
    {"connection apply", CommandEffect::RemoteWrite},
    {"connection discard", CommandEffect::RemoteWrite},
    {"connection cloud-discover", CommandEffect::RemoteWrite},
    {"connection cloud-manage", CommandEffect::RemoteWrite},
    {"inventory push", CommandEffect::RemoteWrite},
    {"targets push", CommandEffect::RemoteWrite},
    {"role-binding create", CommandEffect::RemoteWrite},
    {"role-binding review", CommandEffect::RemoteWrite},
    {"role-binding delete", CommandEffect::RemoteWrite},
    {"service-account create", CommandEffect::RemoteWrite},
    {"service-account delete", CommandEffect::RemoteWrite},
    {"token create", CommandEffect::RemoteWrite},
    {"token revoke", CommandEffect::RemoteWrite},
    {"mcp-grant revoke", CommandEffect::RemoteWrite},
    {"enrollment-token create", CommandEffect::RemoteWrite},
    {"enrollment-token revoke", CommandEffect::RemoteWrite},
    {"trust-anchor create", CommandEffect::RemoteWrite},
    {"trust-anchor delete", CommandEffect::RemoteWrite},
    {"zone create", CommandEffect::RemoteWrite},
    {"zone delete", CommandEffect::RemoteWrite},
    {"audit sink create", CommandEffect::RemoteWrite},
    {"audit sink update", CommandEffect::RemoteWrite},
    {"audit sink delete", CommandEffect::RemoteWrite},
    {"assistant providers set", CommandEffect::RemoteWrite},
    {"platform tenant update", CommandEffect::RemoteWrite},
    {"platform tenant delete", CommandEffect::RemoteWrite},
    {"platform catalog import", CommandEffect::RemoteWrite},
}};

std::optional<CommandEffect> effect_of(std::string_view path) {
    for (const EffectRow& row : EFFECTS) {
        if (row.path == path) return row.effect;
    }
    return std::nullopt;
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
        std::fprintf(stderr, "command %s has no effect in EFFECTS\n", path.c_str());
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
