#include "wm/output/test_views.hpp"

#include <string_view>

#include "reply_access.hpp"
#include "wm/core/json.hpp"
#include "wm/output/status_rows.hpp"
#include "wm/output/views.hpp"
#include "wm/output/visible_text.hpp"

namespace wm::output {

using detail::as_i64;
using detail::fixed_decimals;

namespace {

// Every line of a formatted table, indented by two blanks.
void append_indented(std::string& out, std::string_view table) {
    std::size_t start = 0;
    while (start < table.size()) {
        std::size_t end = table.find('\n', start);
        if (end == std::string_view::npos) end = table.size();
        std::string_view line = table.substr(start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        out += "  ";
        out += line;
        out += '\n';
        start = end + 1;
    }
}

// An integer member as a signed 64-bit number; 0 when it is none.
std::int64_t count_of(const Json& item, std::string_view key) { return as_i64(json::member(item, key)).value_or(0); }

std::string seconds_cell(const Json* milliseconds) {
    auto ms = as_i64(milliseconds);
    if (!ms) return "-";
    return fixed_decimals(static_cast<double>(*ms) / 1000.0, 1) + "s";
}

std::string params_text(const Json& run) {
    const Json* params = json::object_member(run, "params");
    if (params == nullptr || params->empty()) return "-";
    return detail::join(param_texts(*params), ",");
}

std::string string_or_nothing(const Json& item, std::string_view key) {
    auto text = json::string_member(item, key);
    return text ? std::string(*text) : std::string();
}

}  // namespace

const std::vector<TableColumn>& test_list_columns() {
    static const std::vector<TableColumn> columns{
        {"NAME", "name"}, {"OWNER", "owner"}, {"TARGET", "target"}, {"TIMEOUT", "timeout"}, {"MONITORS", "monitors"}};
    return columns;
}

const std::vector<TableColumn>& test_run_columns() {
    static const std::vector<TableColumn> columns{{"RUN", "id"},         {"MONITOR", "monitor"},
                                                  {"SUITE RUN", "suite_run"}, {"RUNNER", "runner"},
                                                  {"RESULT", "result"},  {"STARTED", "started_at"},
                                                  {"MS", "duration_ms"}, {"MESSAGE", "message"}};
    return columns;
}

std::string test_detail_text(const Json& test) {
    std::vector<DetailField> fields;
    for (const char* key : {"name", "owner", "path", "target", "timeout"}) {
        fields.push_back({key, json_field_text(test, key)});
    }
    fields.push_back({"selector", json_value_text(detail::member_or_null(test, "selector"))});
    std::string out = format_field_lines(fields);
    if (const Json* monitors = json::array_member(test, "monitor_summaries"); monitors && !monitors->empty()) {
        static const std::vector<TableColumn> columns{{"MONITOR", "name"},
                                                      {"INTERVAL", "interval"},
                                                      {"RUNNERS", "/runners/total"},
                                                      {"FAILED", "/runners/failed"},
                                                      {"LAST RUN", "last_run_at"}};
        out += '\n';
        out += format_json_table(*monitors, columns);
    }
    if (const Json* runs = json::array_member(test, "recent_runs"); runs && !runs->empty()) {
        static const std::vector<TableColumn> columns{{"RUN", "id"},           {"MONITOR", "monitor"},
                                                      {"SUITE RUN", "suite_run"}, {"RUNNER", "runner"},
                                                      {"RESULT", "result"},    {"STARTED", "started_at"}};
        out += '\n';
        out += format_json_table(*runs, columns);
    }
    return out;
}

std::string format_test_run_detail(const Json& run) {
    std::string result = json_field_text(run, "result");
    if (auto message = json::string_member(run, "message")) result += ": " + std::string(*message);
    auto duration = as_i64(json::member(run, "duration_ms"));
    const std::vector<DetailField> fields{
        {"run", json_field_text(run, "id")},
        {"test", json_field_text(run, "test")},
        {"monitor", json_field_text(run, "monitor")},
        {"suite run", json_field_text(run, "suite_run")},
        {"runner", json_field_text(run, "runner")},
        {"result", result},
        {"environment", json_field_text(run, "environment")},
        {"params", params_text(run)},
        {"revision", json_field_text(run, "revision")},
        {"started", json_timestamp_text(run, "started_at")},
        {"duration", duration ? std::to_string(*duration) + " ms" : "-"},
    };
    std::string out = render_detail_lines(fields, std::string_view("environment").size());

    if (const Json* steps = json::array_member(run, "steps"); steps && !steps->empty()) {
        out += "\nsteps:\n";
        for (const Json& step : *steps) {
            std::string line = "  ";
            if (auto r = json::string_member(step, "result")) {
                line += *r;
            } else if (auto outcome = json::string_member(step, "outcome")) {
                line += *outcome;
            } else {
                line += "-";
            }
            line += " " + string_or_nothing(step, "name");
            if (auto ms = as_i64(json::member(step, "duration_ms"))) line += " (" + std::to_string(*ms) + " ms)";
            if (auto error = json::string_member(step, "error")) {
                line += ": " + std::string(*error);
            } else if (auto message = json::string_member(step, "message")) {
                line += ": " + std::string(*message);
            }
            append_visible_text(out, line);
            out += '\n';
        }
    }
    if (const Json* evidence = json::array_member(run, "evidence"); evidence && !evidence->empty()) {
        static const std::vector<TableColumn> columns{
            {"IDX", "idx"}, {"STEP", "step"}, {"KIND", "kind"}, {"TYPE", "media_type"}, {"SIZE", "size"}};
        out += "\nevidence:\n";
        append_indented(out, format_json_table(*evidence, columns));
    }
    return out;
}

TableRow test_history_day_row(const Json& day) {
    return {json_field_text(day, "day"),    json_field_text(day, "passed"),
            json_field_text(day, "failed"), json_field_text(day, "error"),
            seconds_cell(json::member(day, "p50_ms")), seconds_cell(json::member(day, "p95_ms"))};
}

std::string format_test_history(const Json& reply, const std::string& name, std::uint16_t days) {
    const std::string days_text = std::to_string(days);
    const Json* items = json::array_member(reply, "items");
    if (items == nullptr || items->empty()) {
        return visible_text(name + ": no kept runs in the last " + days_text + " days") + "\n";
    }
    static const std::vector<std::string> headers{"DAY", "PASSED", "FAILED", "ERROR", "P50", "P95"};
    std::string out;
    for (const Json& entry : *items) {
        std::string line;
        if (auto environment = json::string_member(entry, "environment")) {
            line = "environment " + std::string(*environment);
        } else {
            line = "no environment";
        }
        line += ": " + std::to_string(count_of(entry, "runs")) + " run(s), " +
                std::to_string(count_of(entry, "passed")) + " passed, " + std::to_string(count_of(entry, "failed")) +
                " failed, " + std::to_string(count_of(entry, "error")) + " error";
        const std::int64_t final_cases = count_of(entry, "final_cases");
        if (final_cases != 0) {
            const std::int64_t flaky = count_of(entry, "flaky_cases");
            const double percent = static_cast<double>(flaky) * 100.0 / static_cast<double>(final_cases);
            line += "; flaky " + std::to_string(flaky) + " of " + std::to_string(final_cases) +
                    " suite run case(s) (" + fixed_decimals(percent, 0) + "%)";
        }
        append_visible_text(out, line);
        out += '\n';
        std::vector<TableRow> rows;
        if (const Json* daily = json::array_member(entry, "days")) {
            for (const Json& day : *daily) rows.push_back(test_history_day_row(day));
        }
        append_indented(out, format_table(headers, rows));
        out += '\n';
    }
    out += "kept runs of the last " + days_text + " days only (durations of passed runs)\n";
    return out;
}

std::string format_trial_run(const Json& reply) {
    auto text_or_dash = [&](std::string_view key) {
        auto text = json::string_member(reply, key);
        return text ? std::string(*text) : std::string("-");
    };
    std::string runner = "-";
    if (const Json* object = json::object_member(reply, "runner")) {
        if (auto name = json::string_member(*object, "name")) runner = *name;
    }
    std::string out;
    append_visible_text(out, text_or_dash("test") + ": " + text_or_dash("result") + " in " +
                                 std::to_string(count_of(reply, "duration_ms")) + " ms on " + runner);
    out += '\n';
    if (const Json* steps = json::array_member(reply, "steps")) {
        std::size_t number = 0;
        for (const Json& step : *steps) {
            ++number;
            std::string line = "  ";
            if (number < 10) line += '0';
            line += std::to_string(number) + " ";
            auto result = json::string_member(step, "result");
            line += result ? std::string(*result) : std::string("-");
            line += " " + string_or_nothing(step, "name");
            if (auto at = as_i64(json::member(step, "line"))) line += " (line " + std::to_string(*at) + ")";
            if (auto error = json::string_member(step, "error")) line += ": " + std::string(*error);
            append_visible_text(out, line);
            out += '\n';
        }
    }
    if (auto message = json::string_member(reply, "message")) {
        append_visible_text(out, *message);
        out += '\n';
    }
    if (auto output = json::string_member(reply, "output"); output && !output->empty()) {
        out += "--- output\n";
        out += visible_lines(*output);
        out += '\n';
    }
    return out;
}

ListingTable test_listing() { return column_listing(test_list_columns()); }

void print_test_list(const OutputContext& ctx, const Json& reply) { print_listing(ctx, reply, test_listing()); }

void print_test_detail(const OutputContext& ctx, const Json& test) {
    show(ctx, test, [](const Json& r) { return RawView{test_detail_text(r)}; });
}

ListingTable test_runs_listing(bool passed) {
    ListingTable table = column_listing(test_run_columns());
    if (!passed) {
        table.keep = [](const Json& run) {
            return json::string_member(run, "result") != std::optional<std::string_view>("passed");
        };
    }
    return table;
}

void print_test_runs(const OutputContext& ctx, const Json& reply) { print_listing(ctx, reply, test_runs_listing(true)); }

void print_test_history(const OutputContext& ctx, const Json& reply, const std::string& name, std::uint16_t days) {
    show(ctx, reply, [&](const Json& r) { return RawView{format_test_history(r, name, days)}; });
}

}  // namespace wm::output
