#include "wm/output/runner.hpp"

#include <algorithm>
#include <cstdint>

#include "reply_access.hpp"
#include "wm/core/json.hpp"
#include "wm/output/status_rows.hpp"
#include "wm/output/views.hpp"

namespace wm::output {

using detail::as_i64;
using detail::at_path;
using detail::is_true;
using detail::join;
using detail::string_or;
using detail::string_or_empty;
using detail::text_at;

namespace {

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

bool is_string(const Json* value) { return value != nullptr && value->is_string(); }

// drain.holds as a signed 64-bit integer, 0 when missing or of another kind.
std::int64_t drain_holds(const Json& agent) { return as_i64(at_path(agent, {"drain", "holds"})).value_or(0); }

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// " since {time}" of a runner member holding a time, or nothing.
std::string since_text(const Json& agent, std::string_view key) {
    const Json* runner = json::object_member(agent, "runner");
    if (runner == nullptr || !is_string(json::member(*runner, key))) return "";
    return " since " + json_timestamp_text(*runner, key);
}

std::string browser_line(const Json& agent) {
    const Json* browser = at_path(agent, {"runner", "browser"});
    if (browser == nullptr || browser->is_null()) return "-";
    std::vector<std::string> parts;
    for (std::string_view key : {"product", "version"}) {
        if (auto text = json::string_member(*browser, key)) parts.emplace_back(*text);
    }
    std::string name = join(parts, " ");
    if (name.empty()) name = "none found";
    if (is_true(json::member(*browser, "available"))) return name;
    if (auto message = json::string_member(*browser, "message")) {
        return name + ", not available: " + std::string(*message);
    }
    return name + ", not available";
}

std::string trust_line(const Json& agent) {
    std::string trust = runner_trust_text(agent);
    if (trust == "untrusted") {
        return "untrusted" + since_text(agent, "untrusted_desktop_since") +
               ": desktop tests get only Secrets with allowInUnreviewed";
    }
    if (trust == "administrator") {
        return "administrator's desktop" + since_text(agent, "admin_desktop_since") + ": receives no secrets";
    }
    return trust;
}

// The lines that only an enabled desktop has: desktop, desktop user, screen,
// reconnected and trust.
void add_desktop_fields(const Json& agent, const Json& desktop, std::vector<DetailField>& fields) {
    std::string state = runner_desktop_text(agent);
    if (auto message = json::string_member(desktop, "message")) state += ": " + std::string(*message);
    fields.push_back({"desktop", std::move(state)});

    std::string user = json_field_text(desktop, "user");
    if (auto session = as_count(json::member(desktop, "session"))) user += ", session " + std::to_string(*session);
    fields.push_back({"desktop user", std::move(user)});

    if (const Json* screen = json::object_member(desktop, "screen")) {
        auto width = as_count(json::member(*screen, "width"));
        auto height = as_count(json::member(*screen, "height"));
        if (width && height) {
            auto scale = as_count(json::member(*screen, "scale")).value_or(100);
            fields.push_back({"screen", std::to_string(*width) + "x" + std::to_string(*height) + " at " +
                                            std::to_string(scale) + " %"});
        }
    }
    if (is_string(json::member(desktop, "reconnected_at"))) {
        fields.push_back({"reconnected", json_timestamp_text(desktop, "reconnected_at")});
    }
    fields.push_back({"trust", trust_line(agent)});
}

std::string explores_line(const Json& agent) {
    const Json* explore = at_path(agent, {"runner", "explore"});
    if (explore == nullptr || !explore->is_object()) return "no";
    return is_true(json::member(*explore, "desktop")) ? "browser and desktop apps" : "browser";
}

std::string drain_line(const Json& agent) {
    const Json* state = at_path(agent, {"drain", "state"});
    if (!is_string(state)) return "no";
    const Json& drain = *json::member(agent, "drain");
    const auto& state_text = state->get_ref<const std::string&>();
    std::string line = state_text + " since " + json_timestamp_text(drain, "since");
    if (auto reason = json::string_member(drain, "reason")) line += ": " + std::string(*reason);
    if (state_text == "draining") line += "; holds " + std::to_string(drain_holds(agent)) + " case(s) or session(s)";
    return line;
}

std::string labels_line(const Json& agent) {
    const Json* labels = json::member(agent, "labels");
    std::vector<std::string> pairs = labels == nullptr ? std::vector<std::string>{} : label_pair_texts(*labels);
    return pairs.empty() ? "-" : join(pairs, ",");
}

}  // namespace

// --- cells ------------------------------------------------------------------

std::string runner_online_text(const Json& agent) {
    if (is_true(at_path(agent, {"runner", "online"}))) return "yes";
    if (json::string_member(agent, "last_seen_at")) return "no, seen " + json_timestamp_text(agent, "last_seen_at");
    return "never seen";
}

std::string runner_test_api_text(const Json& agent) {
    std::string text = text_at(agent, {"runner", "test_api"});
    if (is_string(at_path(agent, {"runner", "too_old"}))) text += " (too old)";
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
    if (!is_string(state)) return "-";
    const auto& text = state->get_ref<const std::string&>();
    if (text == "draining") return "draining (" + std::to_string(drain_holds(agent)) + " held)";
    return text;
}

// --- table ------------------------------------------------------------------

RunnerRow runner_list_row(const Json& agent, std::optional<std::string_view> group_key) {
    RunnerRow row;
    if (group_key) row.group = string_or(at_path(agent, {"labels", *group_key}), "-");
    row.cells.reserve(9);
    if (group_key) row.cells.push_back(row.group);
    row.cells.push_back(json_field_text(agent, "host_name"));
    row.cells.push_back(runner_online_text(agent));
    row.cells.push_back(json_field_text(agent, "version"));
    row.cells.push_back(runner_test_api_text(agent));
    row.cells.push_back(runner_cases_text(agent));
    row.cells.push_back(runner_desktop_text(agent));
    row.cells.push_back(runner_trust_text(agent));
    row.cells.push_back(runner_drain_text(agent));
    return row;
}

bool runner_row_before(const RunnerRow& a, const RunnerRow& b) {
    const bool a_none = a.group == "-";
    const bool b_none = b.group == "-";
    if (a_none != b_none) return b_none;
    // std::string compares as unsigned bytes, a prefix first; so does the
    // vector of cells, cell by cell.
    if (int order = a.group.compare(b.group); order != 0) return order < 0;
    return a.cells < b.cells;
}

void insert_sorted_runner_row(std::vector<RunnerRow>& rows, std::size_t index) {
    if (index >= rows.size()) return;
    auto first = rows.begin();
    auto row = first + static_cast<std::ptrdiff_t>(index);
    auto place = std::upper_bound(first, row, *row, runner_row_before);
    std::rotate(place, row, row + 1);
}

void sort_runner_rows(std::vector<RunnerRow>& rows) { std::stable_sort(rows.begin(), rows.end(), runner_row_before); }

ListingTable runner_listing(std::optional<std::string> group_key) {
    ListingTable table;
    if (group_key) table.headers.push_back(ascii_upper(*group_key));
    for (const char* header : {"HOST", "ONLINE", "VERSION", "API", "CASES", "DESKTOP", "TRUST", "DRAIN"}) {
        table.headers.emplace_back(header);
    }
    table.rows = [group_key](const Json& agent, TableRows& rows) {
        rows.add(runner_list_row(agent, group_key ? std::optional<std::string_view>(*group_key) : std::nullopt).cells);
    };
    // runner_row_before over the kept cells: the group value is the first cell.
    const bool grouped = group_key.has_value();
    table.before = [grouped](const TableRows& rows, std::size_t a, std::size_t b) {
        if (grouped) {
            const bool a_none = rows.cell(a, 0) == "-";
            const bool b_none = rows.cell(b, 0) == "-";
            if (a_none != b_none) return b_none;
        }
        for (std::size_t c = 0; c < rows.columns(); ++c) {
            if (int order = rows.cell(a, c).compare(rows.cell(b, c)); order != 0) return order < 0;
        }
        return false;
    };
    return table;
}

std::string render_runner_table(const Json& items, std::optional<std::string_view> group_key) {
    const ListingTable table = runner_listing(group_key ? std::optional<std::string>(*group_key) : std::nullopt);
    TableRows rows(table.headers.size());
    if (items.is_array()) {
        for (const Json& agent : items) table.rows(agent, rows);
    }
    return listing_table_text(table, rows);
}

// --- detail -----------------------------------------------------------------

std::string render_runner_detail(const Json& agent) {
    std::vector<DetailField> fields;
    fields.push_back({"host", json_field_text(agent, "host_name")});
    fields.push_back({"id", json_field_text(agent, "id")});
    fields.push_back({"version", json_field_text(agent, "version")});

    std::string test_api = text_at(agent, {"runner", "test_api"});
    if (const Json* too_old = at_path(agent, {"runner", "too_old"}); is_string(too_old)) {
        test_api += ": " + too_old->get<std::string>();
    }
    fields.push_back({"test api", std::move(test_api)});
    fields.push_back({"online", runner_online_text(agent)});

    std::string health = json_field_text(agent, "health");
    if (auto message = json::string_member(agent, "health_message")) health += ": " + std::string(*message);
    fields.push_back({"health", std::move(health)});
    fields.push_back({"browser", browser_line(agent)});
    fields.push_back({"slots", "monitors " + runner_load_text(agent, "monitors") + ", cases " +
                                   runner_load_text(agent, "cases") + ", sessions " +
                                   runner_load_text(agent, "sessions")});

    const Json* desktop = at_path(agent, {"runner", "desktop"});
    if (desktop != nullptr && is_true(json::member(*desktop, "enabled"))) add_desktop_fields(agent, *desktop, fields);

    fields.push_back({"explores", explores_line(agent)});
    if (is_true(at_path(agent, {"runner", "paired"}))) fields.push_back({"paired", "yes"});
    fields.push_back({"drain", drain_line(agent)});
    if (is_true(json::member(agent, "quarantined"))) {
        fields.push_back({"quarantined", json_field_text(agent, "quarantine_reason")});
    }
    fields.push_back({"labels", labels_line(agent)});
    return format_field_lines(fields);
}

std::string runner_drain_result_line(const Json& reply, std::string_view host) {
    const std::string who(host);
    auto state = json::string_member(reply, "state");
    if (state && *state == "draining") {
        auto holds = as_i64(json::member(reply, "holds")).value_or(0);
        return "draining runner " + who + ": it takes nothing new and still holds " + std::to_string(holds) +
               " case(s) or session(s)";
    }
    return "drained runner " + who + ": it takes nothing new";
}

// --- printers ---------------------------------------------------------------

void print_runner_list(const OutputContext& ctx, const Json& reply, std::optional<std::string_view> group_key) {
    print_listing(ctx, reply, runner_listing(group_key ? std::optional<std::string>(*group_key) : std::nullopt));
}

void print_runner_detail(const OutputContext& ctx, const Json& agent) {
    show(ctx, agent, [](const Json& a) { return RawView{render_runner_detail(a)}; });
}

void print_runner_drain_result(const OutputContext& ctx, const Json& reply, std::string_view host) {
    show(ctx, reply, [&](const Json& r) { return TextView{{runner_drain_result_line(r, host)}}; });
}

}  // namespace wm::output
