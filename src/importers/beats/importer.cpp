// Finding a host's Beats configuration files and turning their conversions
// into the one layer with its Route and Secret documents.

#include <algorithm>
#include <utility>

#include "wm/core/file_read.hpp"
#include "wm/core/utf8.hpp"
#include "wm/importers/beats/beats.hpp"
#include "wm/importers/beats/values.hpp"
#include "wm/importers/framework/config_files.hpp"

namespace wm::importers::beats {

namespace fs = std::filesystem;

namespace {

bool is_regular(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);  // follows symbolic links
}

bool is_hidden(const fs::path& path) {
    const std::string name = path.filename().string();
    return !name.empty() && name.front() == '.';
}

std::string file_name_text(const fs::path& path) { return utf8::lossy(path.filename().string()); }

// An input file's path as notes show it: relative to the configuration
// directory, or whole when it lies elsewhere.
std::string input_file_text(const fs::path& file, const fs::path& config_dir) {
    fs::path relative = file.lexically_normal().lexically_relative(config_dir.lexically_normal());
    const bool inside = !relative.empty() && *relative.begin() != "..";
    return relative_path_text(inside ? relative : file);
}

void erase_all(std::string& text, std::string_view piece) {
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at)) text.erase(at, piece.size());
}

// The files that "filebeat.config.inputs.path" of the main file names. A
// main file that is not YAML, a directory that cannot be listed and a path
// that is no string give none; a listed file that cannot be read is an error.
Expected<std::vector<BeatsInputFile>> read_input_files(const BeatsSource& source, const fs::path& config_dir) {
    std::vector<BeatsInputFile> files;
    auto tree = read_beats_yaml(source.path, source.text);
    if (!tree || !tree->is_object()) return files;
    std::optional<Json> pattern_value = take_key_path(*tree, "filebeat.config.inputs.path");
    if (!pattern_value || !pattern_value->is_string()) return files;

    std::string pattern = pattern_value->get<std::string>();
    erase_all(pattern, "${path.config}/");
    fs::path directory = ".";
    if (std::size_t slash = pattern.find_last_of('/'); slash != std::string::npos) {
        directory = pattern.substr(0, slash);
        pattern.erase(0, slash + 1);
    }
    const std::string suffix = pattern.substr(std::min(pattern.find_first_not_of('*'), pattern.size()));
    if (directory.is_relative()) directory = config_dir / directory;

    auto listed = list_directory_entries(directory, [&](const fs::path& entry) {
        const std::string text = utf8::lossy(entry.string());
        return is_regular(entry) && text.size() >= suffix.size() &&
               text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
    });
    if (!listed) return files;
    for (const fs::path& entry : *listed) {
        auto text = read_agent_config_file(entry);
        if (!text) return std::move(text).error();
        files.push_back(BeatsInputFile{input_file_text(entry, config_dir), std::move(text).value()});
    }
    return files;
}

// Whether the text speaks of the beat: its name followed by '.' or ':'.
bool mentions_beat(std::string_view text, std::string_view beat) {
    for (std::size_t at = text.find(beat); at != std::string_view::npos; at = text.find(beat, at + 1)) {
        const std::size_t next = at + beat.size();
        if (next < text.size() && (text[next] == '.' || text[next] == ':')) return true;
    }
    return false;
}

}  // namespace

bool is_beats_config_file(const fs::path& path) {
    const fs::path extension = path.extension();
    return (extension == ".yml" || extension == ".yaml") && is_regular(path);
}

Expected<ImportedLayer> import_beats(BeatKind kind, const fs::path& path, const ImportOptions& options) {
    const std::string_view beat = beat_name(kind);
    std::vector<fs::path> main_files;
    fs::path config_dir;
    std::string base_name;
    if (is_regular(path)) {
        main_files.push_back(path);
        config_dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
        base_name = path.has_filename() ? utf8::lossy(path.stem().string()) : std::string();
    } else {
        auto listed = list_directory_entries(path, [](const fs::path& entry) {
            return !is_hidden(entry) && is_beats_config_file(entry);
        });
        if (!listed) return std::move(listed).error();
        main_files = std::move(listed).value();
        config_dir = path;
        base_name = last_path_component(path);
    }

    std::vector<BeatsSource> sources;
    for (const fs::path& file : main_files) {
        auto text = read_agent_config_file(file);
        if (!text) return std::move(text).error();
        if (!mentions_beat(*text, beat)) continue;
        BeatsSource source{file_name_text(file), std::move(text).value(), {}};
        auto input_files = read_input_files(source, config_dir);
        if (!input_files) return std::move(input_files).error();
        source.input_files = std::move(input_files).value();
        sources.push_back(std::move(source));
    }
    if (sources.empty()) return Error("no " + std::string(beat) + " config in " + display_path(path));
    return assemble_beats_layer(kind, base_name, sources, options);
}

Expected<ImportedLayer> assemble_beats_layer(BeatKind kind, std::string_view base_name,
                                             const std::vector<BeatsSource>& sources, const ImportOptions& options) {
    std::vector<std::string> notes;
    Json instances = Json::object();
    std::vector<ImportedOutput> outputs;
    std::set<std::string> output_names;
    std::vector<std::string> secrets;
    for (const BeatsSource& source : sources) {
        auto converted = convert_beats_config(kind, source, sources.size() >= 2, notes, output_names);
        if (!converted) return std::move(converted).error();
        for (auto& [key, value] : converted->instances.items()) {
            if (instances.contains(key)) notes.push_back(source.path + ": " + key + " appears twice; the later one is kept");
            instances[key] = std::move(value);
        }
        if (converted->output) {
            output_names.insert(converted->output->name);
            outputs.push_back(std::move(*converted->output));
        }
        secrets.insert(secrets.end(), converted->secrets.begin(), converted->secrets.end());
    }
    if (instances.empty()) return Error(std::string(base_name) + ": no inputs to import");

    std::string slug = slugify(base_name);
    if (slug.empty()) slug = beat_name(kind);
    LayerInput input;
    input.name = "imported-" + slug;
    input.path = imported_layer_path(options, input.name);
    for (const BeatsSource& source : sources) input.source += (input.source.empty() ? "" : ", ") + source.path;
    const std::string sources_text = input.source;
    input.warnings = std::move(notes);
    input.agent_kind = "elastic-agent";
    if (!outputs.empty()) {
        Json routes = Json::array();
        for (const ImportedOutput& output : outputs) routes.push_back(output.name);
        input.spec["routes"] = std::move(routes);
    }
    input.instances = std::move(instances);

    auto built = build_imported_layer(std::move(input), options);
    if (!built) return std::move(built).error();
    ImportedLayer layer = std::move(built).value();
    // Credentials the framework found among the inputs: their Secrets go
    // after the Routes and the output's Secrets.
    std::vector<ImportedFile> input_secret_files = std::move(layer.files);
    std::vector<std::string> input_secrets = std::move(layer.secrets);
    layer.files.clear();
    layer.secrets.clear();

    auto add_file = [&](std::string path, Json document) -> Expected<void> {
        auto rendered = render_imported_document(std::move(path), std::move(document), layer.warnings);
        if (!rendered) return std::move(rendered).error();
        layer.files.push_back(ImportedFile{std::move(rendered->path), std::move(rendered->text)});
        return {};
    };
    for (ImportedOutput& output : outputs) {
        Json spec = Json::object();
        spec["agentKind"] = "elastic-agent";
        spec["usableBy"] = Json{{"teams", Json::array({options.owner})}};
        spec["output"] = std::move(output.settings);
        auto added = add_file("routes/" + output.name + ".toml",
                              imported_document("Route", output.name, options.owner,
                                                "Output imported from " + sources_text, std::move(spec)));
        if (!added) return added.error();
    }
    const Json grant = options.selector ? *options.selector : Json::object();
    for (const std::string& secret : secrets) {
        auto added = add_file("secrets/" + secret + ".toml",
                              imported_document("Secret", secret, options.owner,
                                                "Output credential imported from " + sources_text,
                                                Json{{"grant", grant}}));
        if (!added) return added.error();
    }
    for (ImportedFile& file : input_secret_files) layer.files.push_back(std::move(file));
    layer.secrets = std::move(secrets);
    layer.secrets.insert(layer.secrets.end(), input_secrets.begin(), input_secrets.end());
    return layer;
}

}  // namespace wm::importers::beats
