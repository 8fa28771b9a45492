#include "wm/output/environment.hpp"

#include <algorithm>

#include "reply_access.hpp"
#include "wm/core/json.hpp"
#include "wm/output/views.hpp"
#include "wm/output/visible_text.hpp"

namespace wm::output {

using detail::is_true;

const std::vector<TableColumn>& environment_list_columns() {
    static const std::vector<TableColumn> columns{{"NAME", "name"},     {"OWNER", "owner"},
                                                  {"SELECTOR", "selector"}, {"VALUES", "value_names"},
                                                  {"SUITES", "suites"}, {"MONITORS", "monitors"}};
    return columns;
}

std::string format_product_availability(const Json& entry) {
    std::vector<std::string> parts;
    for (std::string_view key : {"product", "version"}) {
        if (auto text = json::string_member(entry, key)) parts.emplace_back(*text);
    }
    std::string text = detail::join(parts, " ");
    bool available = is_true(json::member(entry, "available"));
    if (available) return text.empty() ? "available" : text;
    return text.empty() ? "-" : text + " (not available)";
}

std::vector<Json> environment_runner_values(const Json& runners) {
    std::vector<Json> out;
    if (!runners.is_array()) return out;
    for (const Json& runner : runners) {
        if (runner.is_object()) {
            Json copy = runner;
            const Json* browser = json::member(runner, "browser");
            copy["browser"] = format_product_availability(browser == nullptr ? Json() : *browser);
            out.push_back(std::move(copy));
        } else if (runner.is_null()) {
            out.push_back(Json{{"browser", format_product_availability(Json())}});
        } else {
            out.push_back(runner);
        }
    }
    return out;
}

namespace {

// "Secret {name}" of a secret reference; any other value as compact JSON.
std::string environment_value_text(const Json& value) {
    if (auto secret = json::string_member(value, "secretRef")) return "Secret " + std::string(*secret);
    return json::to_compact(value);
}

void append_values(const Json& values, std::string& out) {
    std::size_t width = 0;
    for (auto it = values.begin(); it != values.end(); ++it) width = std::max(width, visible_width(it.key()));
    out += "\nvalues:\n";
    for (auto it = values.begin(); it != values.end(); ++it) {
        out += "  ";
        append_visible_text(out, it.key());
        out.append(width - visible_width(it.key()) + 1, ' ');
        append_visible_text(out, environment_value_text(it.value()));
        out += '\n';
    }
}

}  // namespace

std::string environment_detail_text(const Json& environment) {
    std::vector<DetailField> fields;
    for (const char* key : {"name", "owner", "path", "revision", "selector", "suites", "monitors", "tests"}) {
        fields.push_back({key, json_field_text(environment, key)});
    }
    std::string out = format_field_lines(fields);
    if (const Json* values = json::object_member(environment, "values"); values != nullptr && !values->empty()) {
        append_values(*values, out);
    }
    out += '\n';
    const Json* runners = json::array_member(environment, "runners");
    if (runners == nullptr || runners->empty()) {
        out += "no online runner matches its selector\n";
        return out;
    }
    static const std::vector<TableColumn> columns{
        {"RUNNER", "host"}, {"AGENT", "agent_id"}, {"BROWSER", "browser"}, {"LABELS", "labels"}};
    out += format_json_table(Json(environment_runner_values(*runners)), columns);
    return out;
}

ListingTable environment_listing() { return column_listing(environment_list_columns()); }

void print_environment_list(const OutputContext& ctx, const Json& reply) {
    print_listing(ctx, reply, environment_listing());
}

void print_environment_detail(const OutputContext& ctx, const Json& environment) {
    show(ctx, environment, [](const Json& r) { return RawView{environment_detail_text(r)}; });
}

}  // namespace wm::output
