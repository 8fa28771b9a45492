#include "wm/output/catalog_printers.hpp"

#include <set>

#include "wm/core/json.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/rows.hpp"
#include "wm/output/table.hpp"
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

// Each line of `table` behind two blanks.
void append_indented(std::string& out, std::string_view table) {
    std::size_t pos = 0;
    while (pos < table.size()) {
        std::size_t end = table.find('\n', pos);
        if (end == std::string_view::npos) end = table.size();
        std::string_view line = table.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out += "  ";
        out += line;
        out += '\n';
        pos = end + 1;
    }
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

}  // namespace

std::string catalog_list_text(const Json& reply) {
    const Json* items = json::member(reply, "items");
    return format_json_table(items != nullptr ? *items : Json(), kCatalogColumns);
}

std::string catalog_plugin_detail_text(const Json& plugin, AgentKind kind, std::string_view version) {
    const std::string title = json_field_text(plugin, "section") + "." + json_field_text(plugin, "plugin") + " (" +
                              std::string(agent_kind_name(kind)) + " " + std::string(version) + ")";
    std::string out = format_field_lines({{"plugin", title},
                                          {"category", json_field_text(plugin, "category")},
                                          {"description", json_field_text(plugin, "description")},
                                          {"since", json_field_text(plugin, "since")},
                                          {"deprecated", json_field_text(plugin, "deprecated")}});

    const Json* schema = json::object_member(plugin, "ui_schema");
    if (schema == nullptr) schema = json::member(plugin, "schema");
    if (schema != nullptr) {
        if (const Json* properties = json::object_member(*schema, "properties")) {
            out += "\noptions:\n";
            append_indented(out, options_table(*schema, *properties));
        }
        const Json* presets = json::array_member(*schema, "x-wm-presets");
        if (presets != nullptr && !presets->empty()) {
            out += "\npresets:\n";
            for (const Json& preset : *presets) {
                out += "  ";
                append_visible_text(out, "- " + string_or_empty(preset, "title") + ": " +
                                             string_or_empty(preset, "description"));
                out += '\n';
            }
        }
    }

    std::optional<std::string_view> sample = json::string_member(plugin, "sample");
    if (sample && !sample->empty()) {
        out += "\nsample:\n";
        out += visible_lines(*sample);
        if (sample->back() != '\n') out += '\n';
    }
    return out;
}

void print_catalog_list(const OutputContext& ctx, const Json& reply) {
    if (ctx.json) return ctx.print_json(reply);
    ctx.write_str(catalog_list_text(reply));
}

void print_catalog_plugin_detail(const OutputContext& ctx, const Json& plugin, AgentKind kind,
                                 std::string_view version) {
    if (ctx.json) return ctx.print_json(plugin);
    ctx.write_str(catalog_plugin_detail_text(plugin, kind, version));
}

}  // namespace wm::output
