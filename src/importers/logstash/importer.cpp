// Logstash pipeline files as Logstash layers.

#include "wm/importers/logstash/importer.hpp"

#include <algorithm>
#include <system_error>
#include <utility>
#include <variant>

#include "wm/core/file_read.hpp"
#include "wm/core/io_error.hpp"
#include "wm/core/utf8.hpp"
#include "wm/importers/framework/config_files.hpp"
#include "wm/importers/logstash/config_files.hpp"
#include "wm/importers/logstash/parser.hpp"
#include "wm/importers/logstash/settings.hpp"

namespace wm::importers::logstash {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kReservedText = "@{wendlemarch";
constexpr std::string_view kReservedPrefix = "wendlemarch";

bool is_plugin_key_name(std::string_view name) {
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

std::string file_name_of(const fs::path& path) { return utf8::lossy(path.filename().native()); }

// The id as the user wrote it: a string's text, anything else as compact JSON.
std::string raw_id_text(const Json& id) {
    if (id.is_string()) return id.get<std::string>();
    return json::to_compact(id);
}

std::string instance_name(LogstashImportState& state, const std::string& candidate) {
    if (!state.taken.contains(candidate)) return candidate;
    for (std::uint64_t n = 2;; ++n) {
        std::string name = candidate + "-" + std::to_string(n);
        if (!state.taken.contains(name)) return name;
    }
}

}  // namespace

Error no_logstash_plugins_error(std::string_view file_name) { return Error(std::string(file_name) + ": no plugins"); }

std::string join_conditions(const std::vector<LogstashCondition>& conditions) {
    if (conditions.size() == 1 && !conditions.front().negated) return conditions.front().text;
    std::string joined;
    for (const LogstashCondition& condition : conditions) {
        if (!joined.empty()) joined += " and ";
        joined += condition.negated ? "!(" : "(";
        joined += condition.text;
        joined += ')';
    }
    return joined;
}

void import_logstash_plugin(LogstashFileContext& file, LogstashImportState& state, const LsclPlugin& plugin,
                            LsclSectionKind section, const std::vector<LogstashCondition>& conditions) {
    const std::string section_name(lscl_section_name(section));
    if (!is_plugin_key_name(plugin.name)) {
        file.notes.push_back(section_name + " plugin " + plugin.name + ": not a plugin name Wendlemarch keys; skipped");
        return;
    }
    Json options = lscl_settings_to_json(plugin.settings, file.escapes, file.booleans);

    std::optional<std::string> raw_id;
    if (auto id = options.find("id"); id != options.end()) {
        raw_id = raw_id_text(*id);
        options.erase(id);
    }
    std::string candidate = raw_id ? slugify(*raw_id, U"_") : std::string();
    if (candidate.empty()) candidate = plugin.name;
    if (candidate.size() >= kReservedPrefix.size() && candidate.starts_with(kReservedPrefix)) {
        candidate.insert(0, "c_");
    }
    std::string name = instance_name(state, candidate);
    if (raw_id && name != *raw_id) {
        file.notes.push_back(section_name + " " + plugin.name + " id " + *raw_id + ": renamed to " + name +
                             " (ids are [a-z0-9_-], unique; wendlemarch* is reserved)");
    }
    state.taken.insert(name);

    switch (section) {
        case LsclSectionKind::Input:
            if (!conditions.empty()) {
                file.notes.push_back("input." + plugin.name + "." + name + ": inputs take no condition; " +
                                     join_conditions(conditions) + " dropped");
            }
            break;
        case LsclSectionKind::Filter:
            if (!conditions.empty()) options["when"] = join_conditions(conditions);
            options["order"] = static_cast<std::int64_t>(state.filter_counter * 10);
            ++state.filter_counter;
            break;
        case LsclSectionKind::Output:
            if (!conditions.empty()) options["when"] = join_conditions(conditions);
            break;
    }

    const std::string key = section_name + "." + plugin.name + "." + name;
    for (const auto& [option, value] : options.items()) {
        if (value.is_string() && value.get_ref<const std::string&>().find(kReservedText) != std::string::npos) {
            file.notes.push_back(key + ": option " + option + " holds the reserved text @{wendlemarch");
        }
    }
    Json instance = Json::object();
    instance["options"] = std::move(options);
    file.instances[key] = std::move(instance);
}

void walk_lscl_statements(LogstashFileContext& file, LogstashImportState& state, const std::vector<LsclItem>& items,
                          LsclSectionKind section, const std::vector<LogstashCondition>& conditions) {
    for (const LsclItem& item : items) {
        if (const auto* plugin = std::get_if<LsclPlugin>(&item.node)) {
            import_logstash_plugin(file, state, *plugin, section, conditions);
            continue;
        }
        const auto& branch = std::get<LsclBranch>(item.node);
        // Each clause runs when every clause before it failed and its own
        // condition holds; the else body when all of them failed.
        std::vector<LogstashCondition> taken = conditions;
        for (const LsclClause& clause : branch.clauses) {
            taken.push_back(LogstashCondition{clause.condition_text, false});
            walk_lscl_statements(file, state, clause.items, section, taken);
            taken.back().negated = true;
        }
        if (branch.else_items) walk_lscl_statements(file, state, *branch.else_items, section, taken);
    }
}

Expected<ImportedLayer> import_logstash_file(LogstashImportState& state, std::string_view file_name,
                                             std::string_view text, LayerTarget target, const ImportOptions& options,
                                             bool escapes) {
    auto config = parse_lscl_config(text, escapes);
    if (!config) {
        const Error& error = config.error();
        std::optional<std::uint32_t> line;
        if (const auto* position = error.find_payload<LsclParseError>()) {
            line = static_cast<std::uint32_t>(std::min<std::size_t>(position->line, UINT32_MAX));
        }
        return parse_error(std::string(file_name) + ": " + error.message(), line);
    }
    LogstashFileContext file;
    file.escapes = escapes;
    for (const LsclSection& section : config->sections) walk_lscl_statements(file, state, section.items, section.kind, {});
    if (file.instances.empty()) return no_logstash_plugins_error(file_name);

    LayerInput input;
    input.name = std::move(target.name);
    input.path = std::move(target.path);
    input.source = std::string(file_name);
    input.warnings = std::move(file.notes);
    input.agent_kind = "logstash";
    input.instances = std::move(file.instances);
    return build_imported_layer(std::move(input), options);
}

Expected<ImportedLayer> import_logstash_file(LogstashImportState& state, std::string_view file_name,
                                             std::string_view text, const ImportOptions& options, bool escapes) {
    std::string name = imported_object_name(file_name, "logstash");
    std::string path = imported_layer_path(options, name);
    return import_logstash_file(state, file_name, text, LayerTarget{std::move(name), std::move(path)}, options,
                                escapes);
}

Expected<std::vector<ImportedLayer>> import_logstash(const fs::path& path, const ImportOptions& options,
                                                     bool escapes) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) {
        files.push_back(path);
    } else {
        auto listed = list_config_files(path);
        if (!listed) return std::move(listed).error();
        files = std::move(listed).value();
        std::sort(files.begin(), files.end());
        if (files.empty()) return Error(display_path(path) + ": no config files");
    }

    std::vector<LayerTarget> targets;
    for (const fs::path& file : files) {
        std::string name = imported_object_name(file_name_of(file), "logstash");
        std::string layer_path = imported_layer_path(options, name);
        targets.push_back(LayerTarget{std::move(name), std::move(layer_path)});
    }
    dedupe_layer_paths(targets);

    LogstashImportState state;
    std::vector<ImportedLayer> layers;
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto text = read_agent_config_file(files[i]);
        if (!text) return std::move(text).error();
        auto layer = import_logstash_file(state, file_name_of(files[i]), *text, std::move(targets[i]), options, escapes);
        if (!layer) return std::move(layer).error();
        layers.push_back(std::move(layer).value());
    }
    return layers;
}

}  // namespace wm::importers::logstash
