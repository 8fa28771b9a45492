#include "wm/output/fleet_printers.hpp"

#include <cstdint>

#include "reply_access.hpp"
#include "wm/core/json.hpp"
#include "wm/core/unicode.hpp"
#include "wm/output/rows.hpp"
#include "wm/output/table.hpp"
#include "wm/output/visible_text.hpp"

namespace wm::output {

namespace {

using detail::join;

const Json& null_value() {
    static const Json null;
    return null;
}

// The member, or null when it is missing or `value` is not an object.
const Json& member_or_null(const Json& value, std::string_view key) {
    const Json* m = json::member(value, key);
    return m == nullptr ? null_value() : *m;
}

const Json& path_or_null(const Json& value, std::initializer_list<std::string_view> keys) {
    const Json* m = detail::at_path(value, keys);
    return m == nullptr ? null_value() : *m;
}

// Every line of `table` as "  {line}\n".
void append_indented_table(const std::string& table, std::string& out) {
    std::size_t pos = 0;
    while (pos < table.size()) {
        std::size_t end = table.find('\n', pos);
        if (end == std::string::npos) end = table.size();
        out += "  ";
        out.append(table, pos, end - pos);
        out += '\n';
        pos = end + 1;
    }
}

// One line that holds reply text, shown through visible_text, and "\n".
void write_visible_line(const OutputContext& ctx, std::string_view line) {
    std::string text = visible_text(line);
    text += '\n';
    ctx.write_str(text);
}

// The plain list tables: `columns` over the reply's "items".
void print_items_table(const OutputContext& ctx, const Json& reply, const std::vector<TableColumn>& columns) {
    if (ctx.json) return ctx.print_json(reply);
    ctx.write_str(format_json_table(member_or_null(reply, "items"), columns));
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
    if (ctx.json) {
        Json object = Json::object();
        object["message"] = std::string(message);
        object["ok"] = true;
        ctx.print_json(object);
    } else {
        write_visible_line(ctx, message);
    }
    return 0;
}

// --- hosts ------------------------------------------------------------------

void print_hosts_list(const OutputContext& ctx, const Json& reply) { print_items_table(ctx, reply, kHostColumns); }

void print_host_detail(const OutputContext& ctx, const Json& host, const Json& files) {
    if (ctx.json) return ctx.print_json(host);
    std::string out = format_field_lines({{"name", json_field_text(host, "name")},
                                          {"kind", json_field_text(host, "kind")},
                                          {"availability", json_field_text(host, "availability")},
                                          {"owner", json_field_text(host, "owner")},
                                          {"last seen", json_timestamp_text(host, "last_seen_at")}});
    out += "\nlabels:\n";
    append_indented_table(format_json_table(member_or_null(host, "label_sources"), kLabelSourceColumns), out);
    out += "\nagents:\n";
    append_indented_table(format_agent_table(member_or_null(host, "agents")), out);
    out += "\nmatching spec objects:\n";
    append_indented_table(format_json_table(member_or_null(files, "items"), kSpecFileColumns), out);
    ctx.write_str(out);
}

void print_host_labels_result(const OutputContext& ctx, const Json& reply) {
    if (ctx.json) return ctx.print_json(reply);
    write_visible_line(ctx, json_field_text(reply, "name") + ": " + json_value_text(member_or_null(reply, "labels")));
}

void print_host_availability_result(const OutputContext& ctx, const Json& reply) {
    if (ctx.json) return ctx.print_json(reply);
    write_visible_line(ctx, json_field_text(reply, "name") + ": " + json_field_text(reply, "availability"));
}

void print_host_owner_result(const OutputContext& ctx, const Json& reply) {
    if (ctx.json) return ctx.print_json(reply);
    std::vector<std::string> hosts = string_elements(member_or_null(reply, "hosts"));
    std::string out = "owner changed on " + std::to_string(hosts.size()) + " host(s)\n";
    append_indented_lines(hosts, out);
    ctx.write_str(out);
}

// --- agents -----------------------------------------------------------------

void print_agents_list(const OutputContext& ctx, const Json& reply) {
    if (ctx.json) return ctx.print_json(reply);
    ctx.write_str(format_agent_table(member_or_null(reply, "items")));
}

void print_agents_summary(const OutputContext& ctx, const Json& reply, const std::vector<std::string>& by) {
    if (ctx.json) return ctx.print_json(reply);
    std::vector<std::string> headers;
    headers.reserve(by.size() + 1);
    for (const std::string& key : by) headers.push_back(unicode::to_upper(key));
    headers.emplace_back("AGENTS");
    std::vector<TableRow> rows;
    if (const Json* groups = json::array_member(reply, "groups")) {
        for (const Json& group : *groups) rows.push_back(agent_group_row(group, by));
    }
    std::string out = format_table(headers, rows);
    out += "total: " + visible_text(json_value_text(member_or_null(reply, "total"))) + "\n";
    ctx.write_str(out);
}

void print_agents_pipelines(const OutputContext& ctx, const Json& reply) {
    if (ctx.json) return ctx.print_json(reply);
    std::vector<TableRow> rows;
    if (const Json* items = json::array_member(reply, "items")) {
        for (const Json& item : *items) rows.push_back(agent_pipeline_row(item));
    }
    std::string out = format_table({"HOST", "KIND", "HEALTH", "VALUE", "COMPONENT"}, rows);
    out += visible_text("history: " + json_value_text(member_or_null(reply, "history_status")) +
                        ", agents: " + json_value_text(member_or_null(reply, "total"))) +
           "\n";
    ctx.write_str(out);
}

void print_agent_config(const OutputContext& ctx, const Json& reply) {
    if (ctx.json) return ctx.print_json(reply);
    // The file as it is when it goes to a pipe or a file; on a terminal its
    // control characters are shown, its lines and tabs kept.
    std::string_view content = json::string_member(reply, "content").value_or(std::string_view());
    ctx.write_str(ctx.stdout_is_terminal ? visible_lines(content) : std::string(content));
}

void print_agent_pipeline(const OutputContext& ctx, const Json& reply) {
    if (ctx.json) return ctx.print_json(reply);
    std::string out = format_field_lines({{"artifact", json_field_text(reply, "artifact_hash")},
                                          {"history", json_field_text(reply, "history_status")},
                                          {"latest sample", json_field_text(reply, "latest_sample_at")}});
    out += format_json_table(path_or_null(reply, {"topology", "components"}), kPipelineComponentColumns);
    out += "\nedges:\n";
    out += format_json_table(path_or_null(reply, {"topology", "edges"}), kPipelineEdgeColumns);
    ctx.write_str(out);
}

void print_agent_live(const OutputContext& ctx, const Json& reply) {
    if (ctx.json) return ctx.print_json(reply);
    std::string out = format_field_lines({{"state", json_field_text(reply, "state")},
                                          {"version", json_field_text(member_or_null(reply, "result"), "version")},
                                          {"error", json_field_text(reply, "error")}});
    Json components = path_or_null(reply, {"result", "components"});
    if (components.is_array()) {
        for (Json& component : components) {
            if (!component.is_object()) continue;
            std::vector<std::string> outs;
            if (const Json* outputs = json::array_member(component, "outputs")) {
                for (const Json& output : *outputs) outs.push_back(component_output_text(output));
            }
            const Json& received = path_or_null(component, {"metrics", "received_events_total"});
            const Json& sent = path_or_null(component, {"metrics", "sent_events_total"});
            Json received_copy = received;
            Json sent_copy = sent;
            component["outs"] = join(outs, " ");
            component["received"] = std::move(received_copy);
            component["sent"] = std::move(sent_copy);
        }
    }
    out += format_json_table(components, kLiveColumns);
    ctx.write_str(out);
}

void print_agent_restart_requested(const OutputContext& ctx, const Json& reply) {
    if (ctx.json) return ctx.print_json(reply);
    write_visible_line(ctx, "restart requested (" + json_field_text(reply, "id") + ")");
}

void print_agent_logs(const OutputContext& ctx, const Json& reply) { print_items_table(ctx, reply, kLogColumns); }

void print_agent_component_states(const OutputContext& ctx, const Json& reply) {
    print_items_table(ctx, reply, kComponentStateColumns);
}

void print_agent_events(const OutputContext& ctx, const Json& reply) { print_items_table(ctx, reply, kEventColumns); }

void print_agent_action_queued(const OutputContext& ctx, const Json& reply) {
    if (ctx.json) return ctx.print_json(reply);
    write_visible_line(ctx, "queued " + json_field_text(reply, "type") + " action " + json_field_text(reply, "id"));
}

void print_agent_diagnostics_requested(const OutputContext& ctx, const Json& reply, std::string_view host) {
    if (ctx.json) return ctx.print_json(reply);
    write_visible_line(ctx, "requested diagnostics " + json_field_text(reply, "id") + " from " + std::string(host));
}

void print_agent_diagnostics_list(const OutputContext& ctx, const Json& reply) {
    print_items_table(ctx, reply, kDiagnosticsColumns);
}

void print_agent_diagnostics_written(const OutputContext& ctx, const Json& written) {
    if (ctx.json) return ctx.print_json(written);
    write_visible_line(ctx, "wrote " + json_field_text(written, "file") + " (" +
                                detail::compact_or_null(json::member(written, "size")) + " bytes)");
}

// --- placements and usage ----------------------------------------------------

void print_placement_list(const OutputContext& ctx, const Json& reply) {
    if (ctx.json) return ctx.print_json(reply);
    std::vector<TableRow> rows;
    if (const Json* items = json::array_member(reply, "items")) {
        for (const Json& placement : *items) {
            const Json* groups = json::array_member(placement, "groups");
            if (groups == nullptr) continue;
            for (const Json& group : *groups) {
                const Json* hosts = json::array_member(group, "hosts");
                std::uint64_t picked = hosts == nullptr ? 0 : hosts->size();
                std::int64_t count = detail::as_i64(json::member(group, "count")).value_or(0);
                std::uint64_t shortfall =
                    count > 0 && static_cast<std::uint64_t>(count) > picked ? static_cast<std::uint64_t>(count) - picked
                                                                            : 0;
                rows.push_back({json_field_text(placement, "name"), json_field_text(placement, "owner"),
                                json_field_text(placement, "label"), json_field_text(group, "spread_value"),
                                std::to_string(picked) + "/" + std::to_string(count), std::to_string(shortfall),
                                json_value_text(member_or_null(group, "hosts"))});
            }
        }
    }
    ctx.write_str(format_table({"PLACEMENT", "OWNER", "LABEL", "SPREAD", "PICKED", "SHORTFALL", "HOSTS"}, rows));
}

void print_usage_list(const OutputContext& ctx, const Json& agents) {
    if (ctx.json) return ctx.print_json(agents);
    std::string out = format_json_table(agents, kUsageColumns);
    out += "hosts collecting: " + std::to_string(agents.is_array() ? agents.size() : 0) + "\n";
    ctx.write_str(out);
}

void print_usage_detail(const OutputContext& ctx, const Json& view) {
    if (ctx.json) return ctx.print_json(view);
    const Json& collects = member_or_null(view, "collects");
    const Json& health = member_or_null(view, "health");
    if (collects.is_null()) {
        write_visible_line(ctx, json_value_text(member_or_null(view, "host")) + " collects no usage");
        return;
    }
    std::string out = format_field_lines({{"host", json_value_text(member_or_null(view, "host"))},
                                          {"object", json_value_text(member_or_null(collects, "object"))},
                                          {"interval", json_value_text(member_or_null(collects, "interval"))},
                                          {"port", json_value_text(member_or_null(collects, "port"))},
                                          {"unmapped", json_value_text(member_or_null(collects, "unmapped"))},
                                          {"collected", json_timestamp_text(health, "last_collection")},
                                          {"products seen", json_value_text(member_or_null(health, "products"))},
                                          {"error", json_value_text(member_or_null(health, "error"))}});
    const Json* products = json::array_member(collects, "products");
    if (products != nullptr && !products->empty()) {
        out += "\nproducts:\n";
        for (const Json& product : *products) {
            out += "  " + visible_text(json_value_text(member_or_null(product, "name")) + " " +
                                       join(element_texts(member_or_null(product, "match")), ", ")) +
                   "\n";
        }
    }
    const Json* domains = detail::at_path(collects, {"web", "domains"});
    if (domains != nullptr && domains->is_array() && !domains->empty()) {
        out += "\nweb domains (nothing else is recorded):\n  ";
        out += visible_text(join(element_texts(*domains), ", ")) + "\n";
    } else {
        out += "\nno web domains: no browser is observed\n";
    }
    ctx.write_str(out);
}

}  // namespace wm::output
