#include "wm/output/status_rows.hpp"
#include "wm/output/visible_text.hpp"

#include "reply_access.hpp"
#include "wm/core/json.hpp"
#include "wm/output/rows.hpp"

namespace wm::output {

using detail::as_i64;
using detail::at_path;
using detail::is_true;
using detail::string_or;
using detail::string_or_empty;
using detail::text_at;

namespace {

constexpr std::string_view kEnDash = "\u2013";

// A JSON number that is a non-negative integer.
std::optional<std::uint64_t> as_count(const Json* value) {
    if (value == nullptr) return std::nullopt;
    if (value->is_number_unsigned()) return value->get<std::uint64_t>();
    if (value->is_number_integer()) {
        auto v = value->get<std::int64_t>();
        if (v >= 0) return static_cast<std::uint64_t>(v);
    }
    return std::nullopt;
}

std::string seconds_cell(const Json* milliseconds) {
    auto ms = as_i64(milliseconds);
    if (!ms) return "-";
    return detail::fixed_decimals(static_cast<double>(*ms) / 1000.0, 1) + "s";
}

}  // namespace

// --- suite runs -------------------------------------------------------------

TableRow suite_run_row(const Json& item) {
    return {json_field_text(item, "id"),
            json_field_text(item, "suite"),
            suite_run_status_text(item),
            json_field_text(item, "environment"),
            text_at(item, {"source", "kind"}),
            "r" + text_at(item, {"source", "revision"}),
            json_field_text(item, "ref"),
            text_at(item, {"counts", "cases"}),
            text_at(item, {"counts", "flaky"}),
            suite_run_requester_text(item),
            json_timestamp_text(item, "created_at")};
}

std::string suite_run_status_text(const Json& run) {
    if (auto result = json::string_member(run, "result")) return std::string(*result);
    if (auto state = json::string_member(run, "state")) return std::string(*state);
    return "-";
}

std::string suite_run_requester_text(const Json& run) {
    const Json* name = at_path(run, {"requested_by", "display_name"});
    if (name != nullptr && name->is_string()) return name->get<std::string>();
    if (json::string_member(run, "trigger") == "schedule") return "schedule";
    return "-";
}

// --- test history -----------------------------------------------------------

TableRow test_history_day_row(const Json& day) {
    return {json_field_text(day, "day"),    json_field_text(day, "passed"),
            json_field_text(day, "failed"), json_field_text(day, "error"),
            seconds_cell(json::member(day, "p50_ms")), seconds_cell(json::member(day, "p95_ms"))};
}

// --- rollouts ---------------------------------------------------------------

TableRow rollout_stage_row(const Json& stage) {
    std::string applied = std::to_string(as_i64(json::member(stage, "agents_applied")).value_or(0)) + "/" +
                          std::to_string(as_i64(json::member(stage, "agents_total")).value_or(0));
    std::string guardrails = "-";
    if (const Json* list = json::array_member(stage, "guardrails"); list != nullptr && !list->empty()) {
        std::vector<std::string> texts;
        for (const Json& g : *list) texts.push_back(guardrail_text(g));
        guardrails = detail::join(texts, "; ");
    }
    return {text_at(stage, {"idx"}),        json_field_text(stage, "name"), json_field_text(stage, "state"),
            std::move(applied),             json_field_text(stage, "bake_time"), std::move(guardrails)};
}

std::string guardrail_text(const Json& guardrail) {
    std::string text = string_or_empty(json::member(guardrail, "name"));
    text += ' ';
    const Json* value = json::member(guardrail, "value");
    text += value != nullptr && value->is_number() ? detail::fixed_decimals(value->get<double>(), 2) : "-";
    text += '/';
    text += text_at(guardrail, {"threshold"});
    text += ' ';
    auto ok = json::bool_member(guardrail, "ok");
    text += !ok ? "?" : (*ok ? "ok" : "BREACHED");
    return text;
}

std::string change_set_ref_text(const Json& element) { return "CS-" + json::to_compact(element); }

// --- runners ----------------------------------------------------------------

std::string runner_online_text(const Json& agent) {
    if (is_true(at_path(agent, {"runner", "online"}))) return "yes";
    if (json::string_member(agent, "last_seen_at")) return "no, seen " + json_timestamp_text(agent, "last_seen_at");
    return "never seen";
}

std::string runner_test_api_text(const Json& agent) {
    std::string text = text_at(agent, {"runner", "test_api"});
    const Json* too_old = at_path(agent, {"runner", "too_old"});
    if (too_old != nullptr && too_old->is_string()) text += " (too old)";
    return text;
}

std::string runner_cases_text(const Json& agent) {
    const Json* browser = at_path(agent, {"runner", "browser"});
    if (browser == nullptr || browser->is_null()) return "-";
    if (is_true(json::member(*browser, "available"))) return runner_load_text(agent, "cases");
    return "not available";
}

std::string runner_load_text(const Json& agent, std::string_view slot) {
    const Json* load = at_path(agent, {"runner", "load", slot});
    if (load == nullptr) return "-";
    auto busy = as_count(json::member(*load, "busy"));
    auto total = as_count(json::member(*load, "total"));
    if (!busy || !total) return "-";
    return std::to_string(*busy) + "/" + std::to_string(*total);
}

std::string runner_desktop_text(const Json& agent) {
    const Json* desktop = at_path(agent, {"runner", "desktop"});
    if (desktop == nullptr || !is_true(json::member(*desktop, "enabled"))) return "-";
    std::string base;
    if (auto state = json::string_member(*desktop, "state")) {
        base = std::string(*state);
    } else {
        base = is_true(json::member(*desktop, "available")) ? "available" : "unavailable";
    }
    const Json* holder = json::object_member(*desktop, "holder");
    auto kind = holder == nullptr ? std::nullopt : json::string_member(*holder, "kind");
    if (!kind) return base;
    std::string words;
    if (*kind == "trial") {
        words = "trial run of";
    } else if (*kind == "session") {
        words = "exploration session of";
    } else if (*kind == "manual") {
        words = "manual run of";
    } else {
        words = std::string(*kind);
    }
    return base + " (" + words + " " + string_or_empty(json::member(*holder, "name")) + ")";
}

std::string runner_trust_text(const Json& agent) {
    if (is_true(at_path(agent, {"runner", "admin_desktop"}))) return "administrator";
    if (is_true(at_path(agent, {"runner", "untrusted_desktop"}))) return "untrusted";
    if (is_true(at_path(agent, {"runner", "desktop", "enabled"}))) return "trusted";
    return "-";
}

std::string runner_drain_text(const Json& agent) {
    const Json* state = at_path(agent, {"drain", "state"});
    if (state == nullptr || !state->is_string()) return "-";
    const auto& text = state->get_ref<const std::string&>();
    if (text == "draining") {
        auto holds = as_i64(at_path(agent, {"drain", "holds"})).value_or(0);
        return "draining (" + std::to_string(holds) + " held)";
    }
    return text;
}

std::pair<std::string, TableRow> runner_list_row(const Json& agent, std::optional<std::string_view> group_key) {
    std::string group;
    if (group_key) group = string_or(at_path(agent, {"labels", *group_key}), "-");
    TableRow row;
    row.reserve(9);
    if (group_key) row.push_back(group);
    row.push_back(json_field_text(agent, "host_name"));
    row.push_back(runner_online_text(agent));
    row.push_back(json_field_text(agent, "version"));
    row.push_back(runner_test_api_text(agent));
    row.push_back(runner_cases_text(agent));
    row.push_back(runner_desktop_text(agent));
    row.push_back(runner_trust_text(agent));
    row.push_back(runner_drain_text(agent));
    return {std::move(group), std::move(row)};
}

// --- targets, impact, MIB ---------------------------------------------------

TableRow target_entry_row(const Json& entry, const std::vector<std::string>& attr_keys) {
    TableRow row{json_field_text(entry, "key"), json_field_text(entry, "address"), json_field_text(entry, "name")};
    for (std::string& cell : target_attr_cells(entry, attr_keys)) row.push_back(std::move(cell));
    return row;
}

std::vector<std::string> target_attr_cells(const Json& entry, const std::vector<std::string>& attr_keys) {
    std::vector<std::string> cells;
    cells.reserve(attr_keys.size());
    const Json* attrs = json::object_member(entry, "attrs");
    for (const std::string& key : attr_keys) {
        cells.push_back(string_or(attrs == nullptr ? nullptr : json::member(*attrs, key), "-"));
    }
    return cells;
}

TableRow impact_group_row(const Json& group, const std::vector<std::string>& keys) {
    TableRow row = detail::group_key_cells(group, keys);
    const Json* count = json::member(group, "count");
    if (count == nullptr) count = json::member(group, "agents");
    row.push_back(count == nullptr ? "-" : json_value_text(*count));
    return row;
}

TableRow mib_object_row(const Json& object) {
    TableRow row;
    for (std::string_view key : {"name", "oid", "kind", "syntax", "access", "units"}) {
        row.push_back(string_or_empty(json::member(object, key)));
    }
    return row;
}

// --- environments -----------------------------------------------------------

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

// --- small lists ------------------------------------------------------------

std::vector<std::string> label_change_lines(const Json& labels) {
    std::vector<std::string> out;
    if (!labels.is_object()) return out;
    for (auto it = labels.begin(); it != labels.end(); ++it) {
        out.push_back(it.key() + ": " + string_or(json::member(it.value(), "before"), kEnDash) + " \u2192 " +
                      string_or(json::member(it.value(), "after"), kEnDash));
    }
    return out;
}

std::vector<std::string> label_pair_texts(const Json& labels) {
    std::vector<std::string> out;
    if (!labels.is_object()) return out;
    for (auto it = labels.begin(); it != labels.end(); ++it) {
        out.push_back(it.key() + "=" + string_or(&it.value(), ""));
    }
    return out;
}

std::vector<std::string> runner_state_pairs(const Json& entries) {
    std::vector<std::string> out;
    if (!entries.is_array()) return out;
    for (const Json& entry : entries) {
        out.push_back(text_at(entry, {"runner", "name"}) + "=" + json_field_text(entry, "state"));
    }
    return out;
}

std::vector<std::string> param_texts(const Json& params) {
    std::vector<std::string> out;
    if (!params.is_object()) return out;
    for (auto it = params.begin(); it != params.end(); ++it) {
        if (auto ref = json::string_member(it.value(), "secretRef")) {
            out.push_back(it.key() + "=secret:" + std::string(*ref));
        } else {
            out.push_back(it.key() + "=" + json_value_text(it.value()));
        }
    }
    return out;
}

std::string format_excluded_tests(const Json& excluded) {
    std::string out;
    if (!excluded.is_array()) return out;
    for (const Json& element : excluded) {
        const std::string line =
            "excluded: " + json_field_text(element, "test") + " (" + json_field_text(element, "reason") + ")";
        out += visible_text(line) + "\n";
    }
    return out;
}

std::vector<std::string> target_set_names(const Json& target_sets) { return string_elements(target_sets); }

}  // namespace wm::output
