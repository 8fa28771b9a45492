#include "wm/output/monitor.hpp"

#include "wm/core/json.hpp"
#include "wm/output/views.hpp"
#include "wm/output/visible_text.hpp"

namespace wm::output {

const std::vector<TableColumn>& monitor_list_columns() {
    static const std::vector<TableColumn> columns{
        {"NAME", "name"},         {"TEST", "test"},
        {"ENV", "environment"},   {"OWNER", "owner"},
        {"INTERVAL", "interval"}, {"RUNNERS", "/runners/total"},
        {"PASSED", "/runners/passed"}, {"FAILED", "/runners/failed"},
        {"ERROR", "/runners/error"},   {"STALE", "/runners/stale"},
        {"LAST RUN", "last_run_at"}};
    return columns;
}

const std::vector<TableColumn>& monitor_run_columns() {
    static const std::vector<TableColumn> columns{{"RUNNER", "/runner/name"},
                                                  {"RESULT", "result"},
                                                  {"MS", "duration_ms"},
                                                  {"RUN", "run_id"},
                                                  {"MESSAGE", "message"}};
    return columns;
}

std::string monitor_detail_text(const Json& monitor) {
    std::vector<DetailField> fields;
    for (const char* key : {"name", "owner", "path", "test", "environment", "params", "interval", "timeout",
                            "selector", "runners"}) {
        fields.push_back({key, json_field_text(monitor, key)});
    }
    fields.push_back({"last run", json_timestamp_text(monitor, "last_run_at")});
    std::string out = format_field_lines(fields);
    if (auto reason = json::string_member(monitor, "unplaced_reason")) {
        out += "unplaced: ";
        append_visible_text(out, *reason);
        out += '\n';
    }
    if (const Json* states = json::array_member(monitor, "runner_states"); states != nullptr && !states->empty()) {
        static const std::vector<TableColumn> columns{{"RUNNER", "host"},
                                                      {"RESULT", "result"},
                                                      {"STALE", "stale"},
                                                      {"LAST RUN", "started_at"},
                                                      {"MESSAGE", "message"}};
        out += '\n';
        out += format_json_table(*states, columns);
    }
    return out;
}

ListingTable monitor_listing() { return column_listing(monitor_list_columns()); }

void print_monitor_list(const OutputContext& ctx, const Json& reply) { print_listing(ctx, reply, monitor_listing()); }

void print_monitor_detail(const OutputContext& ctx, const Json& monitor) {
    show(ctx, monitor, [](const Json& r) { return RawView{monitor_detail_text(r)}; });
}

void print_monitor_run_results(const OutputContext& ctx, const Json& reply) {
    show(ctx, reply, [](const Json& r) { return items_view(r, monitor_run_columns()); });
}

}  // namespace wm::output
