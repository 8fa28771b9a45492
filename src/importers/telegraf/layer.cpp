#include <array>
#include <map>
#include <utility>

#include "wm/core/json.hpp"
#include "wm/core/toml_text.hpp"
#include "wm/importers/framework/config_files.hpp"
#include "wm/importers/framework/toml_form.hpp"
#include "wm/importers/telegraf/telegraf.hpp"

namespace wm::importers::telegraf {

namespace {

constexpr std::array<std::string_view, 5> kSections = {"inputs", "outputs", "processors", "aggregators",
                                                       "secretstores"};

bool is_section(std::string_view key) {
    for (std::string_view section : kSections) {
        if (key == section) return true;
    }
    return false;
}

bool is_plugin_name(std::string_view name) {
    for (char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

class LayerWalk {
public:
    Json instances = Json::object();
    std::map<std::string, std::string> tags;
    std::vector<std::string> warnings;

    void top_level(const std::string& key, Json& value) {
        if (key == "agent" && value.is_object()) {
            add_instance("settings.agent", std::move(value));
        } else if (key == "global_tags" && value.is_object()) {
            for (auto& [name, tag] : value.items())
                tags[name] = tag.is_string() ? tag.get<std::string>() : toml_value_text(tag);
        } else if (is_section(key) && value.is_object()) {
            for (auto& [plugin, tables] : value.items()) this->plugin(key, plugin, tables);
        } else {
            warnings.push_back("top-level " + key + " is not imported");
        }
    }

private:
    void plugin(const std::string& section, const std::string& name, Json& value) {
        std::vector<Json*> tables;
        if (value.is_object()) {
            tables.push_back(&value);
        } else if (value.is_array()) {
            for (Json& element : value) {
                if (element.is_object()) tables.push_back(&element);
            }
        } else {
            warnings.push_back(section + "." + name + " is not a table; skipped");
            return;
        }
        if (!is_plugin_name(name)) {
            warnings.push_back(section + "." + name + ": plugin name not supported; skipped");
            return;
        }
        const std::string base = section + "." + name;
        for (Json* table : tables) {
            Json options = std::move(*table);
            std::optional<std::string> alias;
            if (auto found = options.find("alias"); found != options.end()) {
                if (found->is_string()) alias = found->get<std::string>();
                options.erase(found);
            }
            std::string slug = alias ? slugify(*alias, U"_") : std::string();
            std::string key = slug.empty() ? base : base + "." + slug;
            std::string counter_prefix = slug.empty() ? std::string() : slug + "-";
            for (int n = 2; instances.contains(key); ++n) key = base + "." + counter_prefix + std::to_string(n);
            if (!slug.empty() && !key.ends_with(slug))
                warnings.push_back(key + ": alias " + *alias + " was taken; renamed");
            add_instance(key, std::move(options));
        }
    }

    void add_instance(const std::string& key, Json options) {
        date_times_as_text(options, key, warnings);
        instances[key] = Json{{"options", std::move(options)}};
    }
};

}  // namespace

Expected<ImportedLayer> build_telegraf_layer(std::string_view source, std::string name, std::string path,
                                             std::string_view text, const ImportOptions& options) {
    auto root = read_toml(text, agent_config_toml_options());
    if (!root) return parse_error_at_line(source, root.error());

    LayerWalk walk;
    for (auto& [key, value] : root->items()) walk.top_level(key, value);
    if (walk.instances.empty() && walk.tags.empty())
        return Error(std::string(source) + ": no plugins, [agent] or [global_tags]");

    LayerInput input;
    input.name = std::move(name);
    input.path = std::move(path);
    input.source = std::string(source);
    input.warnings = std::move(walk.warnings);
    input.agent_kind = "telegraf";
    if (!walk.tags.empty()) input.spec["tags"] = walk.tags;
    input.instances = std::move(walk.instances);
    return build_imported_layer(std::move(input), options);
}

Expected<ImportedLayer> import_telegraf_config(std::string_view source, std::string_view text,
                                               const ImportOptions& options) {
    std::string name = imported_object_name(source, "telegraf");
    std::string path = imported_layer_path(options, name);
    return build_telegraf_layer(source, std::move(name), std::move(path), text, options);
}

}  // namespace wm::importers::telegraf
