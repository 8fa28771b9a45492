#pragma once
// Logstash pipelines as Logstash layers. Each configuration file gives one
// layer and each plugin one instance "{section}.{plugin}.{name}", the name
// being the plugin's id made into a key ([a-z0-9_-], unique across the whole
// import, wendlemarch* reserved) or the plugin name. Conditionals become the
// `when` option of the plugins they guard, a filter's place in the pipeline
// its `order` (0, 10, 20, ... across all files), and every id changed or
// construct dropped a note of the layer:
//
//   filter { if [type] == "syslog" { grok { id => "Parse Line" } } else { mutate {} } }
//
// gives filter.grok.parse-line (when `[type] == "syslog"`, order 0, with a
// rename note) and filter.mutate.mutate (when `!([type] == "syslog")`, order 10).

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/error.hpp"
#include "wm/core/expected.hpp"
#include "wm/core/json.hpp"
#include "wm/importers/framework/layers.hpp"
#include "wm/importers/logstash/tree.hpp"

namespace wm::importers::logstash {

// What the files of one import share: the instance names taken so far and
// the number of filters seen.
struct LogstashImportState {
    std::set<std::string> taken;
    std::uint64_t filter_counter = 0;
};

// One term of the condition a plugin runs under: a branch's condition text,
// negated for the branches before the one taken.
struct LogstashCondition {
    std::string text;
    bool negated = false;
};

// One file's results while it is walked.
struct LogstashFileContext {
    std::vector<std::string> notes;
    Json instances = Json::object();
    bool escapes = false;
    bool booleans = true;  // bare true and false are booleans
};

// "{file}: no plugins".
Error no_logstash_plugins_error(std::string_view file_name);

// A file, or the configuration files of a directory (is_logstash_config_file)
// in name order, one layer each in that order. Layers whose names collide
// (a.conf, a.txt) get "-2", "-3" on name and path. Errors: "reading {path}"
// around the system's error, "{path}: no config files", and the first error
// of import_logstash_file; no layer is returned then.
Expected<std::vector<ImportedLayer>> import_logstash(const std::filesystem::path& path, const ImportOptions& options,
                                                     bool escapes);

// One file's text as the layer named after `file_name`. Errors: "{file}:
// {parser message} at line L, column C" (a ParseError carrying the line),
// no_logstash_plugins_error, and those of build_imported_layer.
Expected<ImportedLayer> import_logstash_file(LogstashImportState& state, std::string_view file_name,
                                             std::string_view text, const ImportOptions& options, bool escapes);
// The same with the layer's name and path chosen by the caller.
Expected<ImportedLayer> import_logstash_file(LogstashImportState& state, std::string_view file_name,
                                             std::string_view text, LayerTarget target, const ImportOptions& options,
                                             bool escapes);

// Visits one section's or branch's items; `conditions` are those of the
// enclosing branches, outermost first.
void walk_lscl_statements(LogstashFileContext& file, LogstashImportState& state, const std::vector<LsclItem>& items,
                          LsclSectionKind section, const std::vector<LogstashCondition>& conditions);

// One plugin as an instance of the file, or a note when its name cannot be a
// key.
void import_logstash_plugin(LogstashFileContext& file, LogstashImportState& state, const LsclPlugin& plugin,
                            LsclSectionKind section, const std::vector<LogstashCondition>& conditions);

// The `when` text: a single plain condition as written, otherwise "(a)" and
// "!(b)" joined with " and ".
std::string join_conditions(const std::vector<LogstashCondition>& conditions);

}  // namespace wm::importers::logstash
