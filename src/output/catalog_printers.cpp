#include "wm/output/catalog_printers.hpp"

#include <set>

#include "wm/core/json.hpp"
#include "wm/output/rows.hpp"
#include "wm/output/table.hpp"
#include "wm/output/views.hpp"
#include "wm/output/visible_text.hpp"

namespace wm::output {

namespace {

const std::vector<TableColumn> kCatalogColumns = {
    {"SECTION", "section"}, {"PLUGIN", "plugin"},         {"CATEGORY", "category"},
    {"SINCE", "since"},     {"DEPRECATED", "deprecated"}, {"DESCRIPTION", "description"},
};

std::string string_or_empty(const Json& value, std::string_view key) {
    return std::string(json::string_member(value, key).value_or(""));
}

std::string options_table(const Json& schema, const Json& properties) {
    std::set<std::string> required;
    if (const Json* names = json::array_member(schema, "required")) {
        for (const Json& name : *names) {
            if (name.is_string()) required.insert(name.get<std::string>());
        }
    }
    std::vector<TableRow> rows;
    for (const auto& [name, property] : properties.items()) {
        if (std::optional<TableRow> row = schema_option_row(name, property, required)) rows.push_back(std::move(*row));
    }
    return format_table({"OPTION", "TYPE", "REQUIRED", "DEFAULT", "DESCRIPTION"}, rows);
}

// The fields, the options of the schema and its presets.
DetailView plugin_view(const Json& plugin, AgentKind kind, std::string_view version) {
    DetailView view;
    const std::string title = json_field_text(plugin, "section") + "." + json_field_text(plugin, "plugin") + " (" +
                              std::string(agent_kind_name(kind)) + " " + std::string(version) + ")";
    view.fields = {{"plugin", title},
                   {"category", json_field_text(plugin, "category")},
                   {"description", json_field_text(plugin, "description")},
                   {"since", json_field_text(plugin, "since")},
                   {"deprecated", json_field_text(plugin, "deprecated")}};

    const Json* schema = json::object_member(plugin, "ui_schema");
    if (schema == nullptr) schema = json::member(plugin, "schema");
    if (schema == nullptr) return view;
    if (const Json* properties = json::object_member(*schema, "properties")) {
        view.sections.push_back({"options:", options_table(*schema, *properties), {}});
    }
    const Json* presets = json::array_member(*schema, "x-wm-presets");
    if (presets != nullptr && !presets->empty()) {
        DetailView::Section section{"presets:", "", {}};
        for (const Json& preset : *presets) {
            section.lines.push_back("- " + string_or_empty(preset, "title") + ": " +
                                    string_or_empty(preset, "description"));
        }
        view.sections.push_back(std::move(section));
    }
    return view;
}

// The detail view, then the sample configuration as its lines stand (tabs
// and line ends kept, other control characters made visible).
RawView plugin_detail_view(const Json& plugin, AgentKind kind, std::string_view version) {
    RawView view{render(plugin_view(plugin, kind, version))};
    std::optional<std::string_view> sample = json::string_member(plugin, "sample");
    if (sample && !sample->empty()) {
        view.text += "\nsample:\n";
        view.text += visible_lines(*sample);
        if (sample->back() != '\n') view.text += '\n';
    }
    return view;
}

}  // namespace

std::string catalog_list_text(const Json& reply) { return render(items_view(reply, kCatalogColumns)); }

std::string catalog_plugin_detail_text(const Json& plugin, AgentKind kind, std::string_view version) {
    return render(plugin_detail_view(plugin, kind, version));
}

void print_catalog_list(const OutputContext& ctx, const Json& reply) {
    show(ctx, reply, [](const Json& r) { return items_view(r, kCatalogColumns); });
}

void print_catalog_plugin_detail(const OutputContext& ctx, const Json& plugin, AgentKind kind,
                                 std::string_view version) {
    show(ctx, plugin, [&](const Json& p) { return plugin_detail_view(p, kind, version); });
}

}  // namespace wm::output
