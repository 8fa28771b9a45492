#include "wm/output/fleet_printers.hpp"

#include <cstdint>

#include "reply_access.hpp"
#include "wm/core/json.hpp"
#include "wm/core/unicode.hpp"
#include "wm/output/rows.hpp"
#include "wm/output/table.hpp"
#include "wm/output/views.hpp"
#include "wm/output/visible_text.hpp"

namespace wm::output {

namespace {

using detail::join;
using detail::member_or_null;

const Json& null_value() {
    static const Json null;
    return null;
}

const Json& path_or_null(const Json& value, std::initializer_list<std::string_view> keys) {
    const Json* m = detail::at_path(value, keys);
    return m == nullptr ? null_value() : *m;
}

// The plain list tables: `columns` over the reply's "items".
void print_items_table(const OutputContext& ctx, const Json& reply, const std::vector<TableColumn>& columns) {
    show(ctx, reply, [&](const Json& r) { return items_view(r, columns); });
}

// One line of text: the printers of changing commands.
void print_line(const OutputContext& ctx, const Json& reply, std::string line) {
    show(ctx, reply, [&](const Json&) { return TextView{{std::move(line)}}; });
}

// A table of the detail view: `columns` over `list`, indented by two blanks.
DetailView::Section table_section(std::string heading, std::string table, std::size_t indent = 2) {
    DetailView::Section section;
    section.heading = std::move(heading);
    section.table = std::move(table);
    section.indent = indent;
    return section;
}

const std::vector<TableColumn> kHostColumns = {
    {"NAME", "name"}, {"KIND", "kind"}, {"OWNER", "owner"}, {"LAST SEEN", "last_seen_at"}, {"LABELS", "labels"}};
const std::vector<TableColumn> kLabelSourceColumns = {
    {"KEY", "key"}, {"VALUE", "value"}, {"SOURCE", "source"}, {"EFFECTIVE", "effective"}};
const std::vector<TableColumn> kSpecFileColumns = {
    {"PATH", "path"}, {"KIND", "kind"}, {"AGENT KIND", "agent_kind"}, {"PRECEDENCE", "precedence"}};
const std::vector<TableColumn> kDiagnosticsColumns = {{"ACTION", "action_id"},
                                                      {"STATE", "state"},
                                                      {"SIZE", "size"},
                                                      {"REQUESTED", "requested_at"},
                                                      {"ERROR", "error"}};
const std::vector<TableColumn> kComponentStateColumns = {{"COMPONENT", "component_id"}, {"UNIT", "unit_id"},
                                                         {"TYPE", "unit_type"},         {"STATE", "state"},
                                                         {"UPDATED", "updated_at"},     {"MESSAGE", "message"}};
const std::vector<TableColumn> kLogColumns = {{"TIME", "ts"},
                                              {"LEVEL", "level"},
                                              {"SOURCE", "source"},
                                              {"INSTANCE", "instance_key"},
                                              {"MESSAGE", "message"}};
const std::vector<TableColumn> kEventColumns = {
    {"TIME", "ts"}, {"FIELD", "field"}, {"FROM", "from"}, {"TO", "to"}, {"DETAIL", "detail"}};
const std::vector<TableColumn> kPipelineComponentColumns = {
    {"ID", "id"}, {"SECTION", "section"}, {"TYPE", "component_type"}, {"INSTANCE", "instance_key"}};
const std::vector<TableColumn> kPipelineEdgeColumns = {{"SOURCE", "source"}, {"OUTPUT", "output"}, {"TARGET", "target"}};
const std::vector<TableColumn> kLiveColumns = {
    {"ID", "component_id"}, {"TYPE", "on_type"}, {"RECEIVED", "received"}, {"SENT", "sent"}, {"OUTPUTS", "outs"}};
const std::vector<TableColumn> kUsageColumns = {{"HOST", "host_name"},
                                                {"COLLECTED", "/runner/usage/last_collection"},
                                                {"PRODUCTS", "/runner/usage/products"},
                                                {"ERROR", "/runner/usage/error"}};

}  // namespace

int print_ok(const OutputContext& ctx, std::string_view message) {
    Json object = Json::object();
    object["message"] = std::string(message);
    object["ok"] = true;
    show(ctx, object, [&](const Json&) { return TextView{{std::string(message)}}; });
    return 0;
}

// --- hosts ------------------------------------------------------------------

ListingTable hosts_listing() { return column_listing(kHostColumns); }

void print_hosts_list(const OutputContext& ctx, const Json& reply) { print_listing(ctx, reply, hosts_listing()); }

void print_host_detail(const OutputContext& ctx, const Json& host, const Json& files) {
    Json combined = Json::object();
    combined["files"] = files;
    combined["host"] = host;
    show(ctx, combined, [&](const Json&) {
        DetailView view;
        view.fields = {{"name", json_field_text(host, "name")},
                       {"kind", json_field_text(host, "kind")},
                       {"availability", json_field_text(host, "availability")},
                       {"owner", json_field_text(host, "owner")},
                       {"last seen", json_timestamp_text(host, "last_seen_at")}};
        view.sections = {
            table_section("labels:", format_json_table(member_or_null(host, "label_sources"), kLabelSourceColumns)),
            table_section("agents:", format_agent_table(member_or_null(host, "agents"))),
            table_section("matching spec objects:", format_json_table(member_or_null(files, "items"), kSpecFileColumns)),
        };
        return view;
    });
}

void print_host_labels_result(const OutputContext& ctx, const Json& reply) {
    print_line(ctx, reply, json_field_text(reply, "name") + ": " + json_value_text(member_or_null(reply, "labels")));
}

void print_host_availability_result(const OutputContext& ctx, const Json& reply) {
    print_line(ctx, reply, json_field_text(reply, "name") + ": " + json_field_text(reply, "availability"));
}

void print_host_owner_result(const OutputContext& ctx, const Json& reply) {
    show(ctx, reply, [](const Json& r) {
        std::vector<std::string> hosts = string_elements(member_or_null(r, "hosts"));
        TextView view{{"owner changed on " + std::to_string(hosts.size()) + " host(s)"}};
        for (const std::string& host : hosts) view.lines.push_back("  " + host);
        return view;
    });
}

// --- agents -----------------------------------------------------------------

ListingTable agents_listing() {
    return {agent_table_headers(),
            [](const Json& agent, TableRows& rows) { rows.add(agent_table_row(agent)); },
            {},
            {}};
}

void print_agents_list(const OutputContext& ctx, const Json& reply) { print_listing(ctx, reply, agents_listing()); }

void print_agents_summary(const OutputContext& ctx, const Json& reply, const std::vector<std::string>& by) {
    show(ctx, reply, [&](const Json& r) {
        ListView view;
        for (const std::string& key : by) view.headers.push_back(unicode::to_upper(key));
        view.headers.emplace_back("AGENTS");
        if (const Json* groups = json::array_member(r, "groups")) {
            for (const Json& group : *groups) view.rows.push_back(agent_group_row(group, by));
        }
        view.footer = {"total: " + json_value_text(member_or_null(r, "total"))};
        return view;
    });
}

void print_agents_pipelines(const OutputContext& ctx, const Json& reply) {
    show(ctx, reply, [](const Json& r) {
        ListView view;
        view.headers = {"HOST", "KIND", "HEALTH", "VALUE", "COMPONENT"};
        if (const Json* items = json::array_member(r, "items")) {
            for (const Json& item : *items) view.rows.push_back(agent_pipeline_row(item));
        }
        view.footer = {"history: " + json_value_text(member_or_null(r, "history_status")) +
                       ", agents: " + json_value_text(member_or_null(r, "total"))};
        return view;
    });
}

void print_agent_config(const OutputContext& ctx, const Json& reply) {
    show(ctx, reply, [&](const Json& r) {
        std::string_view content = json::string_member(r, "content").value_or(std::string_view());
        return RawView{file_text_for_stdout(ctx, content)};
    });
}

void print_agent_pipeline(const OutputContext& ctx, const Json& reply) {
    show(ctx, reply, [](const Json& r) {
        DetailView view;
        view.fields = {{"artifact", json_field_text(r, "artifact_hash")},
                       {"history", json_field_text(r, "history_status")},
                       {"latest sample", json_field_text(r, "latest_sample_at")}};
        view.sections = {
            table_section("", format_json_table(path_or_null(r, {"topology", "components"}), kPipelineComponentColumns), 0),
            table_section("edges:", format_json_table(path_or_null(r, {"topology", "edges"}), kPipelineEdgeColumns), 0),
        };
        return view;
    });
}

void print_agent_live(const OutputContext& ctx, const Json& reply) {
    show(ctx, reply, [](const Json& r) {
        DetailView view;
        view.fields = {{"state", json_field_text(r, "state")},
                       {"version", json_field_text(member_or_null(r, "result"), "version")},
                       {"error", json_field_text(r, "error")}};
        Json components = path_or_null(r, {"result", "components"});
        if (components.is_array()) {
            for (Json& component : components) {
                if (!component.is_object()) continue;
                std::vector<std::string> outs;
                if (const Json* outputs = json::array_member(component, "outputs")) {
                    for (const Json& output : *outputs) outs.push_back(component_output_text(output));
                }
                Json received = path_or_null(component, {"metrics", "received_events_total"});
                Json sent = path_or_null(component, {"metrics", "sent_events_total"});
                component["outs"] = join(outs, " ");
                component["received"] = std::move(received);
                component["sent"] = std::move(sent);
            }
        }
        view.sections = {table_section("", format_json_table(components, kLiveColumns), 0)};
        return view;
    });
}

void print_agent_restart_requested(const OutputContext& ctx, const Json& reply) {
    print_line(ctx, reply, "restart requested (" + json_field_text(reply, "id") + ")");
}

void print_agent_logs(const OutputContext& ctx, const Json& reply) { print_items_table(ctx, reply, kLogColumns); }

void print_agent_component_states(const OutputContext& ctx, const Json& reply) {
    print_items_table(ctx, reply, kComponentStateColumns);
}

void print_agent_events(const OutputContext& ctx, const Json& reply) { print_items_table(ctx, reply, kEventColumns); }

void print_agent_action_queued(const OutputContext& ctx, const Json& reply) {
    print_line(ctx, reply, "queued " + json_field_text(reply, "type") + " action " + json_field_text(reply, "id"));
}

void print_agent_diagnostics_requested(const OutputContext& ctx, const Json& reply, std::string_view host) {
    print_line(ctx, reply, "requested diagnostics " + json_field_text(reply, "id") + " from " + std::string(host));
}

void print_agent_diagnostics_list(const OutputContext& ctx, const Json& reply) {
    print_items_table(ctx, reply, kDiagnosticsColumns);
}

void print_agent_diagnostics_written(const OutputContext& ctx, const Json& written) {
    print_line(ctx, written,
               "wrote " + json_field_text(written, "file") + " (" + detail::compact_or_null(json::member(written, "size")) +
                   " bytes)");
}

// --- placements and usage ----------------------------------------------------

ListingTable placements_listing() {
    ListingTable table;
    table.headers = {"PLACEMENT", "OWNER", "LABEL", "SPREAD", "PICKED", "SHORTFALL", "HOSTS"};
    table.rows = [](const Json& placement, TableRows& rows) {
        const Json* groups = json::array_member(placement, "groups");
        if (groups == nullptr) return;
        for (const Json& group : *groups) {
            const Json* hosts = json::array_member(group, "hosts");
            std::uint64_t picked = hosts == nullptr ? 0 : hosts->size();
            std::int64_t count = detail::as_i64(json::member(group, "count")).value_or(0);
            std::uint64_t shortfall =
                count > 0 && static_cast<std::uint64_t>(count) > picked ? static_cast<std::uint64_t>(count) - picked : 0;
            rows.add({json_field_text(placement, "name"), json_field_text(placement, "owner"),
                      json_field_text(placement, "label"), json_field_text(group, "spread_value"),
                      std::to_string(picked) + "/" + std::to_string(count), std::to_string(shortfall),
                      json_value_text(member_or_null(group, "hosts"))});
        }
    };
    return table;
}

void print_placement_list(const OutputContext& ctx, const Json& reply) {
    print_listing(ctx, reply, placements_listing());
}

void print_usage_list(const OutputContext& ctx, const Json& agents) {
    show(ctx, agents, [](const Json& list) {
        ListView view = column_view(list, kUsageColumns);
        view.footer = {"hosts collecting: " + std::to_string(list.is_array() ? list.size() : 0)};
        return view;
    });
}

namespace {

DetailView usage_detail_view(const Json& view) {
    const Json& collects = member_or_null(view, "collects");
    const Json& health = member_or_null(view, "health");
    DetailView detail;
    detail.fields = {{"host", json_value_text(member_or_null(view, "host"))},
                     {"object", json_value_text(member_or_null(collects, "object"))},
                     {"interval", json_value_text(member_or_null(collects, "interval"))},
                     {"port", json_value_text(member_or_null(collects, "port"))},
                     {"unmapped", json_value_text(member_or_null(collects, "unmapped"))},
                     {"collected", json_timestamp_text(health, "last_collection")},
                     {"products seen", json_value_text(member_or_null(health, "products"))},
                     {"error", json_value_text(member_or_null(health, "error"))}};
    const Json* products = json::array_member(collects, "products");
    if (products != nullptr && !products->empty()) {
        DetailView::Section section{"products:", "", {}};
        for (const Json& product : *products) {
            section.lines.push_back(json_value_text(member_or_null(product, "name")) + " " +
                                    join(element_texts(member_or_null(product, "match")), ", "));
        }
        detail.sections.push_back(std::move(section));
    }
    const Json* domains = detail::at_path(collects, {"web", "domains"});
    if (domains != nullptr && domains->is_array() && !domains->empty()) {
        detail.sections.push_back({"web domains (nothing else is recorded):", "", {join(element_texts(*domains), ", ")}});
    } else {
        detail.sections.push_back({"no web domains: no browser is observed", "", {}});
    }
    return detail;
}

}  // namespace

void print_usage_detail(const OutputContext& ctx, const Json& view) {
    if (member_or_null(view, "collects").is_null()) {
        return print_line(ctx, view, json_value_text(member_or_null(view, "host")) + " collects no usage");
    }
    show(ctx, view, usage_detail_view);
}

}  // namespace wm::output
