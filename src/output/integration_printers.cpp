#include "wm/output/integration_printers.hpp"

#include <algorithm>

#include "reply_access.hpp"
#include "wm/core/json.hpp"
#include "wm/core/unicode.hpp"
#include "wm/output/effects.hpp"
#include "wm/output/reply_printers.hpp"
#include "wm/output/status_rows.hpp"
#include "wm/output/table.hpp"
#include "wm/output/views.hpp"
#include "wm/output/visible_text.hpp"

namespace wm::output {

using detail::compact_member;
using detail::member_or_null;

namespace {

// A copy of the reply's "items" (null when it has none) with `add` applied to
// every element that is an object.
template <class Add>
Json items_with(const Json& reply, Add&& add) {
    Json items = member_or_null(reply, "items");
    if (items.is_array()) {
        for (Json& item : items) {
            if (item.is_object()) add(item);
        }
    }
    return items;
}

// A copy of the value at `keys`, null when a step is missing.
Json copy_at(const Json& value, std::initializer_list<std::string_view> keys) {
    const Json* found = detail::at_path(value, keys);
    return found == nullptr ? Json() : *found;
}

const std::vector<TableColumn> kConnectionColumns = {{"NAME", "name"},        {"KIND", "kind"},
                                                     {"KEYS", "label_keys"},  {"ENABLED", "enabled"},
                                                     {"LAST RUN", "last"},    {"HELD", "held"}};
const std::vector<TableColumn> kConnectionRunColumns = {
    {"ID", "id"},         {"TRIGGER", "trigger"},   {"STATE", "state"},        {"HOSTS", "hosts"},
    {"AGENTS", "agents"}, {"EXCEEDED", "exceeded"}, {"CREATED", "created_at"}};
const std::vector<TableColumn> kInventoryRecordColumns = {
    {"KEY", "key"}, {"HOST", "host"}, {"LABELS", "labels"}, {"AGENTS", "agents"}, {"LAST SEEN", "last_seen_at"}};
const std::vector<TableColumn> kTargetSetColumns = {{"NAME", "name"},
                                                    {"OWNER", "owner"},
                                                    {"SOURCE", "source"},
                                                    {"CONNECTION", "connection"},
                                                    {"VERSION", "/version/version"},
                                                    {"TARGETS", "/version/count"},
                                                    {"USES", "uses"}};
const std::vector<TableColumn> kTargetVersionColumns = {
    {"VERSION", "version"}, {"TARGETS", "count"}, {"RUN", "run_id"}, {"CREATED", "created_at"}};
const std::vector<TableColumn> kTargetRunColumns = {{"RUN", "id"},
                                                    {"TRIGGER", "trigger"},
                                                    {"STATE", "state"},
                                                    {"TARGETS", "/effect/targets/count"},
                                                    {"ADDED", "/effect/targets/added"},
                                                    {"REMOVED", "/effect/targets/removed"},
                                                    {"VERSION", "/effect/targets/version"},
                                                    {"CREATED", "created_at"}};
const std::vector<TableColumn> kConnectorColumns = {{"NAME", "name"},           {"ONLINE", "online"},
                                                    {"VERSION", "version"},     {"ASSURANCE", "assurance"},
                                                    {"INSTANCES", "instances"}, {"LAST SEEN", "last_seen_at"}};
const std::vector<TableColumn> kConnectorWorkloadColumns = {{"NAME", "name"},
                                                            {"MANAGED", "managed"},
                                                            {"REPLICAS", "replicas"},
                                                            {"READY", "ready_replicas"},
                                                            {"PODS", "pods"}};
const std::vector<TableColumn> kConditionColumns = {{"TYPE", "type"}, {"MESSAGE", "message"}};
const std::vector<TableColumn> kInstanceColumns = {{"HOST", "host"},     {"WORKLOAD", "workload"},
                                                   {"HEALTH", "health"}, {"SYNC", "sync"},
                                                   {"VERSION", "version"}, {"FLAGS", "flags"}};
const std::vector<TableColumn> kWorkloadColumns = {{"NAME", "name"},       {"STATE", "state"},
                                                   {"REASON", "reason"},   {"VERSION", "version"},
                                                   {"APPLIED", "applied"}, {"READY", "ready"},
                                                   {"REMOVED", "removed"}};
constexpr std::size_t kWorkloadReasonColumn = 2;

// The value at `keys` as a count: any JSON integer in the signed 64-bit
// range, else 0.
std::int64_t count_or_zero(const Json& value, std::initializer_list<std::string_view> keys) {
    return detail::as_i64(detail::at_path(value, keys)).value_or(0);
}

}  // namespace

// --- shared small printers -------------------------------------------------------

void print_reply_as_json(const OutputContext& ctx, const Json& reply) { ctx.write_str(json_text(reply)); }

void print_reply_id(const OutputContext& ctx, const Json& reply) {
    show(ctx, reply, [](const Json& r) {
        return TextView{{std::string(json::string_member(r, "id").value_or(std::string_view()))}};
    });
}

// --- connections ------------------------------------------------------------------

void print_connection_list(const OutputContext& ctx, const Json& reply) {
    show(ctx, reply, [](const Json& r) {
        Json items = items_with(r, [](Json& item) {
            Json last = copy_at(item, {"last_run", "state"});
            bool held = json::object_member(item, "held_run") != nullptr;
            item["last"] = std::move(last);
            item["held"] = held;
        });
        return column_view(items, kConnectionColumns);
    });
}

namespace {

// A run's summary as a section of a detail view, under its heading.
DetailView::Section run_section(std::string heading, const Json& run) {
    return {std::move(heading), format_run_summary(run), {}, 0};
}

}  // namespace

void print_connection_detail(const OutputContext& ctx, const Json& connection) {
    show(ctx, connection, [](const Json& c) {
        DetailView view;
        view.fields = {{"connection", json_field_text(c, "name")},
                       {"kind", json_field_text(c, "kind")},
                       {"config", compact_member(c, "config")},
                       {"credential", json::bool_member(c, "credential_set") == true ? "set" : "\u2013"},
                       {"label keys", json_field_text(c, "label_keys")},
                       {"limits", compact_member(c, "limits")},
                       {"enabled", json_field_text(c, "enabled")}};
        const Json* held = json::object_member(c, "held_run");
        if (held != nullptr) view.sections.push_back(run_section("held run:", *held));
        if (const Json* last = json::object_member(c, "last_run")) {
            // A last run that is the held run is shown once, as the held run.
            Json held_id = held == nullptr ? Json() : member_or_null(*held, "id");
            if (member_or_null(*last, "id") != held_id) view.sections.push_back(run_section("last run:", *last));
        }
        return view;
    });
}

void print_connection_runs(const OutputContext& ctx, const Json& reply) {
    show(ctx, reply, [](const Json& r) {
        Json items = items_with(r, [](Json& item) {
            Json hosts = copy_at(item, {"effect", "hosts_changed"});
            Json agents = copy_at(item, {"effect", "agents_changed"});
            item["hosts"] = std::move(hosts);
            item["agents"] = std::move(agents);
        });
        return column_view(items, kConnectionRunColumns);
    });
}

// --- pushes and inventory records -------------------------------------------------------

void print_push_effect(const OutputContext& ctx, const Json& reply, bool would_be_held) {
    show(ctx, reply, [would_be_held](const Json& r) {
        RawView view{format_effect_summary(member_or_null(r, "effect"))};
        if (would_be_held) {
            view.text += visible_text("would be held: exceeds " + json_field_text(r, "exceeded") + " (decided by " +
                                      json_field_text(r, "approver") + ")");
            view.text += '\n';
        }
        return view;
    });
}

void print_targets_push_result(const OutputContext& ctx, const Json& run) {
    show(ctx, run, [](const Json& r) { return RawView{format_run_summary(r)}; });
}

void print_inventory_records(const OutputContext& ctx, const Json& reply) {
    show(ctx, reply, [](const Json& r) { return items_view(r, kInventoryRecordColumns); });
}

// --- target sets ----------------------------------------------------------------------

void print_targets_list(const OutputContext& ctx, const Json& reply) {
    show(ctx, reply, [](const Json& r) { return items_view(r, kTargetSetColumns); });
}

void print_targets_detail(const OutputContext& ctx, const Json& reply, bool one_version) {
    show(ctx, reply, [one_version](const Json& r) {
        DetailView view;
        if (one_version) {
            view.fields = {{"version", json_field_text(r, "version")},
                           {"targets", json_field_text(r, "count")},
                           {"created", json_field_text(r, "created_at")}};
        } else {
            view.fields = {{"name", json_field_text(r, "name")},
                           {"owner", json_field_text(r, "owner")},
                           {"source", json_field_text(r, "source")},
                           {"connection", json_field_text(r, "connection")},
                           {"version", json_field_text(r, "/version/version")},
                           {"targets", json_field_text(r, "total")},
                           {"uses", json_field_text(r, "uses")},
                           {"held run", json_field_text(r, "/held_run/id")}};
        }
        // An empty line, then the table.
        view.sections.push_back({"", "\n" + render_targets_table(member_or_null(r, "targets")), {}, 0});
        return view;
    });
}

void print_targets_versions(const OutputContext& ctx, const Json& reply) {
    show(ctx, reply, [](const Json& r) { return items_view(r, kTargetVersionColumns); });
}

void print_targets_diff(const OutputContext& ctx, const Json& reply) {
    show(ctx, reply, [](const Json& r) {
        TextView view{{"v" + json_field_text(r, "against") + " \u2192 v" + json_field_text(r, "version")}};
        auto lines = [&](std::string_view list, std::string_view sign) {
            if (const Json* entries = json::array_member(r, list)) {
                for (const Json& entry : *entries) {
                    view.lines.push_back(std::string(sign) + " " + json_field_text(entry, "key") + " " +
                                         json_field_text(entry, "attrs"));
                }
            }
        };
        lines("added", "+");
        lines("removed", "-");
        if (const Json* changed = json::array_member(r, "changed")) {
            for (const Json& change : *changed) {
                view.lines.push_back("~ " + json_field_text(change, "/after/key") + " " +
                                     json_field_text(change, "/before/attrs") + " \u2192 " +
                                     json_field_text(change, "/after/attrs"));
            }
        }
        return view;
    });
}

void print_targets_runs(const OutputContext& ctx, const Json& reply) {
    show(ctx, reply, [](const Json& r) { return items_view(r, kTargetRunColumns); });
}

std::string render_targets_table(const Json& targets) {
    std::vector<std::string> keys = collect_attr_keys(targets);
    std::stable_sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());

    std::vector<std::string> headers = {"KEY", "ADDRESS", "NAME"};
    headers.reserve(3 + keys.size());
    for (const std::string& key : keys) headers.push_back(unicode::to_upper(key));
    std::vector<TableRow> rows;
    if (targets.is_array()) {
        rows.reserve(targets.size());
        for (const Json& entry : targets) rows.push_back(target_entry_row(entry, keys));
    }
    return format_table(headers, rows);
}

// --- connectors -----------------------------------------------------------------------

void print_connector_list(const OutputContext& ctx, const Json& reply) {
    show(ctx, reply, [](const Json& r) { return items_view(r, kConnectorColumns); });
}

void print_connector_detail(const OutputContext& ctx, const Json& connector) {
    show(ctx, connector, [](const Json& c) {
        DetailView view;
        view.fields = {{"name", json_field_text(c, "name")},
                       {"id", json_field_text(c, "id")},
                       {"online", json_field_text(c, "online")},
                       {"version", json_field_text(c, "version")},
                       {"platform", json_field_text(c, "platform")},
                       {"assurance", json_field_text(c, "assurance")},
                       {"last seen", json_field_text(c, "last_seen_at")}};
        Json workloads = member_or_null(c, "workloads");
        if (workloads.is_array()) {
            for (Json& workload : workloads) {
                if (!workload.is_object()) continue;
                const Json* pods = json::array_member(workload, "pods");
                workload["pods"] = pods == nullptr ? 0 : pods->size();
            }
        }
        view.sections.push_back({"workloads:", format_json_table(workloads, kConnectorWorkloadColumns), {}, 0});
        const Json* conditions = json::array_member(c, "conditions");
        if (conditions != nullptr && !conditions->empty()) {
            view.sections.push_back({"conditions:", format_json_table(*conditions, kConditionColumns), {}, 0});
        }
        view.sections.push_back(
            {"instances:", format_json_table(member_or_null(c, "instance_list"), kInstanceColumns), {}, 0});
        return view;
    });
}

void print_connector_workloads(const OutputContext& ctx, const Json& reply) {
    show(ctx, reply, [](const Json& r) {
        ListView view;
        for (const TableColumn& column : kWorkloadColumns) view.headers.emplace_back(column.header);
        if (const Json* items = json::array_member(r, "items")) {
            view.rows.reserve(items->size());
            for (const Json& workload : *items) {
                Json item = workload.is_object() ? workload : Json::object();
                item["ready"] = std::to_string(count_or_zero(workload, {"status", "ready_replicas"})) + "/" +
                                std::to_string(count_or_zero(workload, {"status", "replicas"}));
                item["version"] = copy_at(workload, {"desired", "spec", "version"});
                TableRow row = build_table_row(item, kWorkloadColumns);
                // No reason is an empty cell, not the "-" of an empty text.
                const Json* reason = json::member(workload, "reason");
                if (reason == nullptr || reason->is_null()) row[kWorkloadReasonColumn].clear();
                view.rows.push_back(std::move(row));
            }
        }
        return view;
    });
}

}  // namespace wm::output
