#include "wm/importers/vector/vector.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <system_error>
#include <utility>

#include "wm/core/file_read.hpp"
#include "wm/core/json.hpp"
#include "wm/core/toml_text.hpp"
#include "wm/core/utf8.hpp"
#include "wm/importers/framework/config_files.hpp"
#include "wm/importers/framework/toml_form.hpp"
#include "wm/importers/framework/yaml.hpp"

namespace wm::importers::vector {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 4> kSections = {"sources", "transforms", "sinks", "enrichment_tables"};
constexpr std::array<std::string_view, 4> kNotImported = {"api", "tests", "secret", "provider"};
// The per-kind subdirectories of a configuration directory, in reading order.
constexpr std::array<std::string_view, 4> kKindDirectories = {"enrichment_tables", "sources", "transforms", "sinks"};

template <std::size_t N>
bool one_of(std::string_view text, const std::array<std::string_view, N>& words) {
    return std::find(words.begin(), words.end(), text) != words.end();
}

std::string ascii_lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Component ids of a layer are [a-z0-9_-]; wendlemarch* is reserved.
std::string clean_id(std::string_view id) {
    std::string slug = slugify(id, U"_");
    if (slug.empty() || slug.rfind("wendlemarch", 0) == 0) return "c_" + slug;
    return slug;
}

bool is_supported_type(std::string_view type) {
    return std::all_of(type.begin(), type.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

struct Component {
    std::string section;
    std::string written;  // the id as the configuration writes it
    std::string id;       // cleaned
    Json table;
};

using Renames = std::map<std::string, std::string, std::less<>>;

// `inputs` as a list, each "{id}" or "{id}.{rest}" of a renamed component
// pointing at its new id.
void rewrite_inputs(Json& table, const Renames& renames) {
    auto inputs = table.find("inputs");
    if (inputs == table.end()) return;
    if (inputs->is_string()) *inputs = Json::array({std::move(*inputs)});
    if (!inputs->is_array()) return;
    for (Json& element : *inputs) {
        if (!element.is_string()) continue;
        const auto& text = element.get_ref<const std::string&>();
        std::size_t dot = text.find('.');
        std::string_view id = std::string_view(text).substr(0, dot);
        auto renamed = renames.find(id);
        if (renamed == renames.end()) continue;
        element = dot == std::string::npos ? renamed->second : renamed->second + text.substr(dot);
    }
}

// A layer's input, still without name and path. `notes` are those the
// directory reading made for this layer already.
Expected<LayerInput> document_input(std::string_view source, Json document, std::vector<std::string> notes) {
    Json globals = Json::object();
    std::vector<Component> components;
    Renames renames;
    if (!document.is_object()) document = Json::object();

    for (auto& [key, value] : document.items()) {
        if (one_of(key, kNotImported)) {
            notes.push_back("top-level " + key + " is not imported");
        } else if (!one_of(key, kSections)) {
            globals[key] = std::move(value);
        } else if (!value.is_object()) {
            notes.push_back(key + " is not a table; skipped");
        } else {
            for (auto& [written, table] : value.items()) {
                if (!table.is_object()) {
                    notes.push_back(key + "." + written + " is not a table; skipped");
                    continue;
                }
                std::string id = clean_id(written);
                if (id != written) {
                    notes.push_back(key + "." + written + ": renamed to " + id +
                                    " (component ids are [a-z0-9_-]; wendlemarch* is reserved)");
                    renames[written] = id;
                }
                components.push_back(Component{key, written, std::move(id), std::move(table)});
            }
        }
    }

    Json instances = Json::object();
    std::map<std::string, std::string> kept;  // instance key -> id as written
    for (Component& component : components) {
        const std::string name = component.section + "." + component.id;
        auto type = component.table.find("type");
        if (type == component.table.end() || !type->is_string()) {
            notes.push_back(name + " has no type; skipped");
            continue;
        }
        const std::string type_text = type->get<std::string>();
        component.table.erase(type);
        if (!is_supported_type(type_text)) {
            notes.push_back(name + ": type " + type_text + " not supported; skipped");
            continue;
        }
        rewrite_inputs(component.table, renames);
        const std::string key = component.section + "." + type_text + "." + component.id;
        auto [earlier, inserted] = kept.emplace(key, component.written);
        if (!inserted) {
            notes.push_back(key + ": " + earlier->second + " and " + component.written +
                            " map to this instance; " + component.written + " is kept");
            earlier->second = component.written;
        }
        instances[key] = Json{{"options", std::move(component.table)}};
    }
    if (!globals.empty()) instances["settings.global"] = Json{{"options", std::move(globals)}};
    if (instances.empty()) return no_vector_components_error(source);

    for (auto& [key, instance] : instances.items()) date_times_as_text(instance["options"], key, notes);

    LayerInput input;
    input.source = std::string(source);
    input.warnings = std::move(notes);
    input.agent_kind = "vector";
    input.instances = std::move(instances);
    return input;
}

Expected<ImportedLayer> build_layer(LayerInput input, LayerTarget target, const ImportOptions& options) {
    input.name = std::move(target.name);
    input.path = std::move(target.path);
    return build_imported_layer(std::move(input), options);
}

LayerTarget target_of(std::string_view source, const ImportOptions& options) {
    std::string name = imported_object_name(source, "vector");
    std::string path = imported_layer_path(options, name);
    return LayerTarget{std::move(name), std::move(path)};
}

// The configuration files of a directory, sorted by path.
Expected<std::vector<fs::path>> list_config_files(const fs::path& directory) {
    return list_directory_entries(directory, &is_vector_config_file);
}

std::string display_name(const fs::path& file, const fs::path& directory) {
    fs::path relative = file.lexically_relative(directory);
    return relative_path_text(relative.empty() ? file : relative);
}

struct Layers {
    std::vector<LayerInput> inputs;
    std::vector<LayerTarget> targets;

    std::optional<Error> add(std::string_view source, Json document, std::vector<std::string> notes,
                             const ImportOptions& options) {
        auto input = document_input(source, std::move(document), std::move(notes));
        if (!input) return std::move(input).error();
        inputs.push_back(std::move(input).value());
        targets.push_back(target_of(source, options));
        return std::nullopt;
    }
};

// The per-kind subdirectories as one document; a subdirectory that cannot be
// listed is skipped. Two files of one kind with one stem: the later is kept,
// with a note.
Expected<Json> kind_directories_document(const fs::path& directory, std::vector<std::string>& notes) {
    Json document = Json::object();
    for (std::string_view kind : kKindDirectories) {
        auto files = list_config_files(directory / kind);
        if (!files) continue;
        Json components = Json::object();
        std::map<std::string, std::string> from;  // component id -> display name of its file
        for (const fs::path& file : *files) {
            const std::string name = display_name(file, directory);
            auto text = read_agent_config_file(file);
            if (!text) return std::move(text).error();
            auto table = parse_vector_config(name, *text);
            if (!table) return std::move(table).error();
            const std::string id = utf8::lossy(file.stem().string());
            auto [earlier, inserted] = from.emplace(id, name);
            if (!inserted) {
                notes.push_back(std::string(kind) + "." + id + ": " + earlier->second + " and " + name +
                                " both hold this component; " + name + " is kept");
                earlier->second = name;
            }
            components[id] = std::move(table).value();
        }
        if (!components.empty()) document[std::string(kind)] = std::move(components);
    }
    return document;
}

Expected<std::vector<ImportedLayer>> import_directory(const fs::path& directory, const ImportOptions& options) {
    auto files = list_config_files(directory);
    if (!files) return std::move(files).error();

    Layers layers;
    for (const fs::path& file : *files) {
        auto text = read_agent_config_file(file);
        if (!text) return std::move(text).error();
        const std::string source = utf8::lossy(file.filename().string());
        auto document = parse_vector_config(source, *text);
        if (!document) return std::move(document).error();
        if (auto failed = layers.add(source, std::move(document).value(), {}, options)) return std::move(*failed);
    }

    std::vector<std::string> notes;
    auto kinds = kind_directories_document(directory, notes);
    if (!kinds) return std::move(kinds).error();
    if (!kinds->empty()) {
        if (auto failed = layers.add(last_path_component(directory) + ".d", std::move(kinds).value(), std::move(notes),
                                     options))
            return std::move(*failed);
    }
    if (layers.inputs.empty()) return Error("no Vector config files in " + display_path(directory));

    dedupe_layer_paths(layers.targets);
    std::vector<ImportedLayer> result;
    for (std::size_t i = 0; i < layers.inputs.size(); ++i) {
        auto layer = build_layer(std::move(layers.inputs[i]), std::move(layers.targets[i]), options);
        if (!layer) return std::move(layer).error();
        result.push_back(std::move(layer).value());
    }
    return result;
}

}  // namespace

Expected<std::vector<ImportedLayer>> import_vector(const fs::path& path, const ImportOptions& options) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return import_directory(path, options);

    auto text = read_agent_config_file(path);
    if (!text) return std::move(text).error();
    const std::string source = utf8::lossy(path.filename().string());
    auto document = parse_vector_config(source, *text);
    if (!document) return std::move(document).error();
    auto layer = import_vector_document(source, std::move(document).value(), options);
    if (!layer) return std::move(layer).error();
    std::vector<ImportedLayer> result;
    result.push_back(std::move(layer).value());
    return result;
}

bool is_vector_config_file(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    const fs::path extension = path.extension();
    return extension == ".yml" || extension == ".yaml" || extension == ".toml" || extension == ".json";
}

Expected<Json> parse_vector_config(std::string_view name, std::string_view text) {
    const std::string format = ascii_lower(fs::path(name).extension().string());
    Json value;
    if (format == ".toml") {
        auto read = read_toml(text, agent_config_toml_options());
        if (!read) return parse_error_at_line(name, read.error());
        value = std::move(read).value();
    } else if (format == ".json") {
        auto read = json::parse(text);
        if (!read) {
            std::optional<std::uint32_t> line;
            if (const auto* where = json::ReadError::of(read.error()); where != nullptr && where->line != 0)
                line = static_cast<std::uint32_t>(where->line);
            return parse_error(std::string(name) + ": not valid JSON: " + read.error().full_text(), line);
        }
        value = std::move(read).value();
    } else {
        auto read = read_yaml_value(std::string(name) + ": not valid YAML", text);
        if (!read) return parse_error(read.error().full_text());
        value = std::move(read).value();
    }
    if (value.is_null()) return Json::object();
    if (!value.is_object()) return parse_error(std::string(name) + ": the top level is not a table");
    return value;
}

Expected<ImportedLayer> import_vector_document(std::string_view source, Json document, const ImportOptions& options) {
    auto input = document_input(source, std::move(document), {});
    if (!input) return std::move(input).error();
    return build_layer(std::move(input).value(), target_of(source, options), options);
}

Error no_vector_components_error(std::string_view source) {
    return Error(std::string(source) + ": no components or global options");
}

}  // namespace wm::importers::vector
