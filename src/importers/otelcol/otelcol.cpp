#include "wm/importers/otelcol/otelcol.hpp"

#include <array>
#include <map>
#include <utility>

#include "wm/core/file_read.hpp"
#include "wm/core/json.hpp"
#include "wm/core/quoted.hpp"
#include "wm/importers/framework/config_files.hpp"
#include "wm/importers/framework/yaml.hpp"

namespace wm::importers::otelcol {

namespace {

constexpr std::array<std::string_view, 5> kSections = {"extensions", "receivers", "processors", "exporters",
                                                       "connectors"};
constexpr std::array<std::string_view, 4> kSignals = {"logs", "traces", "metrics", "profiles"};
constexpr std::array<std::string_view, 3> kPipelineLists = {"receivers", "processors", "exporters"};

bool is_signal(std::string_view text) {
    for (std::string_view signal : kSignals) {
        if (text == signal) return true;
    }
    return false;
}

// `type` or `type/name`, split at the first "/".
struct ComponentId {
    std::string_view type;
    std::optional<std::string_view> name;

    explicit ComponentId(std::string_view id) : type(id) {
        std::size_t slash = id.find('/');
        if (slash == std::string_view::npos) return;
        type = id.substr(0, slash);
        name = id.substr(slash + 1);
    }
};

// The type part of an instance key holds a-z, 0-9 and "_" only; the name
// part keeps its "-".
std::string type_part(std::string_view type) {
    std::string slug = slugify(type, U"_");
    for (char& c : slug) {
        if (c == '-') c = '_';
    }
    return slug;
}

std::string instance_key(std::string_view prefix, std::string_view type, const std::optional<std::string_view>& name) {
    std::string key = std::string(prefix) + "." + std::string(type);
    if (name) key += "." + slugify(*name, U"_");
    return key;
}

// A setting written without a value ("grpc:", "cpu:") turns on a part with
// its defaults; the layer keeps it as an empty table where the document
// writer would drop a null.
Json nulls_as_tables(Json value) {
    if (value.is_null()) return Json::object();
    if (value.is_object()) {
        for (auto& [key, member] : value.items()) member = nulls_as_tables(std::move(member));
    } else if (value.is_array()) {
        for (Json& element : value) {
            if (element.is_object()) element = nulls_as_tables(std::move(element));
        }
    }
    return value;
}

class Import {
public:
    std::vector<std::string> notes;
    Json instances = Json::object();

    // Two ids whose keys match (names differing in case, "k8s-x" and
    // "k8s_x"): the later one in key order is kept, and the note says so.
    void insert(const std::string& key, const std::string& id, Json options) {
        auto [earlier, inserted] = ids_.emplace(key, id);
        if (!inserted) {
            notes.push_back(key + ": " + earlier->second + " and " + id + " map to this instance; " + id +
                            " is kept");
            earlier->second = id;
        }
        instances[key] = Json{{"options", std::move(options)}};
    }

    void component(std::string_view section, const std::string& id, const Json& value) {
        ComponentId parts(id);
        const std::string key = instance_key(section, type_part(parts.type), parts.name);
        scan_expansions(value, key, notes);
        if (value.is_null() || value.is_object()) {
            insert(key, id, nulls_as_tables(value));
        } else {
            notes.push_back(key + ": expected a mapping, skipped (" + json::to_compact(value) + ")");
        }
    }

    void pipeline(const std::string& id, const Json& value) {
        ComponentId parts(id);
        if (!is_signal(parts.type)) {
            notes.push_back("service.pipelines." + id + ": unrecognized signal " + std::string(parts.type) +
                            ", skipped");
            return;
        }
        if (!value.is_object()) return;
        Json options = Json::object();
        for (std::string_view list : kPipelineLists) {
            if (const Json* member = json::member(value, list)) options[std::string(list)] = *member;
        }
        insert(instance_key("pipelines", parts.type, parts.name), id, std::move(options));
    }

    void service(const Json& service) {
        if (const Json* pipelines = json::object_member(service, "pipelines")) {
            for (const auto& [id, value] : pipelines->items()) pipeline(id, value);
        }
        if (const Json* telemetry = json::object_member(service, "telemetry")) {
            const std::string key = "settings.service.telemetry";
            scan_expansions(*telemetry, key, notes);
            insert(key, "telemetry", nulls_as_tables(*telemetry));
        }
    }

private:
    std::map<std::string, std::string> ids_;  // instance key -> id it was made from
};

}  // namespace

Expected<ImportedLayer> import_otelcol(const std::filesystem::path& path, const ImportOptions& options) {
    auto text = read_agent_config_file(path);
    if (!text) return std::move(text).error();
    return import_otelcol_config(*text, display_path(path), options);
}

Expected<ImportedLayer> import_otelcol_config(std::string_view text, std::string_view source,
                                              const ImportOptions& options) {
    const std::string invalid = std::string(source) + ": not valid YAML";
    auto document = read_yaml_document(invalid, text);
    if (!document) return std::move(document).error();
    if (!*document) return Error(invalid + ": the text holds no document");
    const Json& root = **document;
    if (!root.is_object()) return Error(std::string(source) + ": top-level YAML document must be a mapping");

    Import walk;
    for (std::string_view section : kSections) {
        const Json* components = json::object_member(root, section);
        if (components == nullptr) continue;
        for (const auto& [id, value] : components->items()) walk.component(section, id, value);
    }
    if (const Json* service = json::object_member(root, "service")) walk.service(*service);

    auto layer = build_imported_layer(
        standalone_layer_input(source, "otelcol", options, std::move(walk.notes), std::move(walk.instances)), options);
    if (!layer) return otelcol_build_error(source, layer.error());
    return std::move(layer).value();
}

void scan_expansions(const Json& value, const std::string& path, std::vector<std::string>& notes) {
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (text.find("${") == std::string::npos) return;
        notes.push_back(path + ": contains `${...}` expansion (" + quoted(text) +
                        "); Wendlemarch escapes `$` literally \u2014 replace credentials with "
                        "`{ secretRef = \"...\" }`");
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            scan_expansions(value[i], path + "[" + std::to_string(i) + "]", notes);
    } else if (value.is_object()) {
        for (const auto& [key, member] : value.items()) scan_expansions(member, path + "." + key, notes);
    }
}

std::optional<std::string> read_supervisor_bearer_token(std::string_view yaml_text) {
    auto document = read_yaml_value("supervisor configuration", yaml_text);
    if (!document) return std::nullopt;
    const Json* server = json::object_member(*document, "server");
    const Json* headers = server == nullptr ? nullptr : json::object_member(*server, "headers");
    if (headers == nullptr) return std::nullopt;
    auto authorization = json::string_member(*headers, "Authorization");
    constexpr std::string_view kBearer = "Bearer ";
    if (!authorization || authorization->substr(0, kBearer.size()) != kBearer) return std::nullopt;
    return std::string(authorization->substr(kBearer.size()));
}

Error otelcol_build_error(std::string_view source, const Error& error) {
    return Error(std::string(source) + ": " + error.full_text());
}

}  // namespace wm::importers::otelcol
