#pragma once
// Filebeat and Winlogbeat configurations as one Elastic Agent layer.
//
// A host's configuration is one main file (filebeat.yml, winlogbeat.yml) or a
// directory holding one main file per Beat instance; every input of every
// main file (and of the input files that "filebeat.config.inputs.path" names)
// becomes an instance "inputs.{id}" of the one layer. Each imported output
// becomes a Route document, and each output credential a Secret document
// without a value, which the user sets afterwards: the credential itself goes
// into no file and no note. What Elastic Agent cannot take is dropped or kept
// as it is, with a note in the layer's warnings.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/expected.hpp"
#include "wm/core/json.hpp"
#include "wm/importers/framework/layers.hpp"

namespace wm::importers::beats {

enum class BeatKind : std::uint8_t { Filebeat = 0, Winlogbeat = 1 };

// "filebeat" or "winlogbeat".
std::string_view beat_name(BeatKind kind);

// A file of input definitions (a YAML list) found through
// "filebeat.config.inputs.path".
struct BeatsInputFile {
    std::string path;  // relative to the configuration directory, '/'-separated
    std::string text;
};

// One main configuration file.
struct BeatsSource {
    std::string path;  // the file's name, as notes show it
    std::string text;
    std::vector<BeatsInputFile> input_files;
};

struct ImportedOutput {
    std::string name;  // "imported-{file slug}", the Route's name
    Json settings;     // "type" and the output's own keys, credentials as { secretRef = NAME }
};

struct BeatsConversion {
    std::vector<std::string> secrets;     // Secret names, in the order found
    std::optional<ImportedOutput> output;
    Json instances = Json::object();      // "inputs.{id}" -> { options = {...} }
};

// One main file converted. `prefix_ids` puts the file slug before every
// instance id (an import of several main files). An output name already in
// `taken_output_names` gets "-2", "-3", ... with a note; the Secret names
// follow from the name chosen. Notes are appended to `notes`. Errors: "{path}:
// not valid YAML: {...}" (the main file or an input file) and "{path}: the top
// level is not a table".
Expected<BeatsConversion> convert_beats_config(BeatKind kind, const BeatsSource& source, bool prefix_ids,
                                               std::vector<std::string>& notes,
                                               const std::set<std::string>& taken_output_names = {});

// A regular file (a link counts as its target) whose extension is exactly
// "yml" or "yaml".
bool is_beats_config_file(const std::filesystem::path& path);

// The layer of the main file or directory at `path` (already joined to the
// current directory). Errors: "reading {path}" around the system's error (a
// directory that cannot be listed, a file that cannot be read, is too large
// or is not UTF-8), "no {beat} config in {path}" and those of
// assemble_beats_layer.
Expected<ImportedLayer> import_beats(BeatKind kind, const std::filesystem::path& path, const ImportOptions& options);

// Converts every source and builds the layer "imported-{slug of base_name}"
// (the beat name when that slug is empty) with its Route and Secret files.
// Errors: those of convert_beats_config, "{base_name}: no inputs to import"
// and not_toml.
Expected<ImportedLayer> assemble_beats_layer(BeatKind kind, std::string_view base_name,
                                             const std::vector<BeatsSource>& sources, const ImportOptions& options);

}  // namespace wm::importers::beats
