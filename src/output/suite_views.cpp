#include "wm/output/suite_views.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "reply_access.hpp"
#include "wm/core/json.hpp"
#include "wm/output/rows.hpp"
#include "wm/output/status_rows.hpp"
#include "wm/output/views.hpp"
#include "wm/output/visible_text.hpp"
#include "wm/spec/spec_values.hpp"

namespace wm::output {

using detail::as_i64;
using detail::at_path;
using detail::join;
using detail::text_at;

namespace {

constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();

// `value` + 1 in decimal, without overflowing at the top of the range.
std::string plus_one_text(std::int64_t value) {
    if (value == kI64Max) return std::to_string(static_cast<std::uint64_t>(value) + 1);
    return std::to_string(value + 1);
}

std::optional<std::int64_t> i64_at(const Json& value, std::string_view key) {
    return as_i64(json::member(value, key));
}

bool has_try_column(const Json& run) { return i64_at(run, "retries").value_or(0) >= 1; }

const Json& cases_of(const Json& run) {
    static const Json none = Json::array();
    const Json* cases = json::array_member(run, "cases");
    return cases == nullptr ? none : *cases;
}

const Json& tries_of(const Json& suite_case) {
    static const Json none = Json::array();
    const Json* tries = json::array_member(suite_case, "tries");
    return tries == nullptr ? none : *tries;
}

// The source parts of the summary line.
std::string summary_sources(const Json& run) {
    std::vector<std::string> parts;
    if (auto suite = json::string_member(run, "suite")) {
        parts.push_back("suite " + std::string(*suite));
    } else {
        parts.emplace_back("tests");
    }
    parts.push_back("r" + json_field_text(run, "/source/revision"));
    if (json::string_member(run, "trigger") == "schedule") parts.emplace_back("schedule");
    const Json* kind = at_path(run, {"source", "kind"});
    if (kind == nullptr || !kind->is_string() || kind->get<std::string>() != "revision") {
        parts.push_back(json_field_text(run, "/source/kind") + " (unreviewed)");
    }
    if (auto environment = json::string_member(run, "environment")) {
        parts.push_back("environment " + std::string(*environment));
    }
    if (auto ref = json::string_member(run, "ref")) parts.push_back("ref " + std::string(*ref));
    return join(parts, ", ");
}

// The count parts of the summary line.
std::string summary_counts(const Json& run) {
    const Json* counts = json::object_member(run, "counts");
    static const Json no_counts = Json::object();
    const Json& c = counts == nullptr ? no_counts : *counts;
    const std::int64_t cases = i64_at(c, "cases").value_or(0);
    std::vector<std::string> parts{std::to_string(cases) + " case(s)"};
    for (std::string_view key : {"passed", "flaky", "failed", "error", "cancelled", "unknown", "quarantined"}) {
        const std::int64_t n = i64_at(c, key).value_or(0);
        if (n >= 1) parts.push_back(std::to_string(n) + " " + std::string(key));
    }
    const Json* case_list = json::array_member(run, "cases");
    if (case_list != nullptr && json::string_member(run, "state") != "finished") {
        const auto finished = static_cast<std::int64_t>(std::count_if(
            case_list->begin(), case_list->end(),
            [](const Json& suite_case) { return json::string_member(suite_case, "state") == "finished"; }));
        // cases > finished >= 0 here, so the difference cannot overflow.
        const std::int64_t not_ended = cases > finished ? cases - finished : 0;
        parts.push_back(std::to_string(not_ended) + " not ended");
    }
    if (const Json* excluded = json::array_member(run, "excluded"); excluded != nullptr && !excluded->empty()) {
        parts.push_back(std::to_string(excluded->size()) + " excluded");
    }
    return join(parts, ", ");
}

}  // namespace

// --- cells ------------------------------------------------------------------

std::string suite_case_label(const Json& entry) {
    std::string label(json::string_member(entry, "test").value_or(""));
    if (auto variant = json::string_member(entry, "variant"); variant && !variant->empty()) {
        label = spec::format_with_note(label, *variant);
    }
    auto phase = json::string_member(entry, "phase");
    if (phase == "setup") return "[setup] " + label;
    if (phase == "teardown") return "[teardown] " + label;
    return label;
}

std::string suite_case_status_text(const Json& suite_case) {
    std::vector<std::string> flags;
    if (json::bool_member(suite_case, "flaky") == true) flags.emplace_back("flaky");
    if (json::bool_member(suite_case, "quarantined") == true) flags.emplace_back("quarantined");
    std::string status = suite_run_status_text(suite_case);
    if (flags.empty()) return status;
    return status + " (" + join(flags, ", ") + ")";
}

std::string suite_try_text(const Json& entry, const Json& run) {
    const std::int64_t number = i64_at(entry, "try").value_or(1);
    const auto retries = i64_at(run, "retries");
    return std::to_string(number) + " of " + (retries ? plus_one_text(*retries) : std::string("1"));
}

std::string suite_duration_text(const Json& entry) {
    const auto ms = i64_at(entry, "duration_ms");
    if (!ms) return "-";
    // Tenths of a second from the exact milliseconds, a tie going to the even
    // tenth; integers all the way, so no value loses digits.
    const std::uint64_t magnitude =
        *ms < 0 ? static_cast<std::uint64_t>(-(*ms + 1)) + 1 : static_cast<std::uint64_t>(*ms);
    std::uint64_t tenths = magnitude / 100;
    const std::uint64_t rest = magnitude % 100;
    if (rest > 50 || (rest == 50 && tenths % 2 == 1)) tenths += 1;
    const bool negative = *ms < 0 && tenths > 0;
    return std::string(negative ? "-" : "") + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "s";
}

std::string suite_message_text(const Json& entry) {
    if (auto message = json::string_member(entry, "message")) return std::string(*message);
    if (const Json* waiting = json::member(entry, "waiting")) {
        if (auto message = json::string_member(*waiting, "message")) return std::string(*message);
    }
    return "-";
}

std::string json_list_field_text(const Json& object, std::string_view key) {
    const std::vector<std::string> items = string_elements(detail::member_or_null(object, key));
    return items.empty() ? std::string("-") : join(items, ", ");
}

// --- case table ----------------------------------------------------------------

std::vector<std::string> suite_case_table_headers(const Json& run) {
    std::vector<std::string> headers{"TEST", "RESULT"};
    if (has_try_column(run)) headers.emplace_back("TRY");
    headers.insert(headers.end(), {"RUNNER", "DURATION", "MESSAGE"});
    return headers;
}

TableRow suite_case_row(const std::string& label, const Json& entry, const std::string& status, const Json& run) {
    TableRow row{label, status};
    if (has_try_column(run)) row.push_back(suite_try_text(entry, run));
    row.push_back(json_field_text(entry, "/runner/name"));
    row.push_back(suite_duration_text(entry));
    row.push_back(suite_message_text(entry));
    return row;
}

std::vector<TableRow> suite_case_rows(const Json& suite_case, const Json& run) {
    const std::string label = suite_case_label(suite_case);
    std::vector<TableRow> rows;
    for (const Json& earlier : tries_of(suite_case)) {
        rows.push_back(suite_case_row(label, earlier, suite_run_status_text(earlier), run));
    }
    rows.push_back(suite_case_row(label, suite_case, suite_case_status_text(suite_case), run));
    return rows;
}

std::string render_suite_cases_table(const Json& run) {
    std::vector<TableRow> rows;
    for (const Json& suite_case : cases_of(run)) {
        for (TableRow& row : suite_case_rows(suite_case, run)) rows.push_back(std::move(row));
    }
    return format_table(suite_case_table_headers(run), rows);
}

// --- run texts -----------------------------------------------------------------

std::string format_suite_run_summary(const Json& run) {
    return suite_run_status_text(run) + " suite run " + json_field_text(run, "id") + " (" + summary_sources(run) +
           "): " + summary_counts(run);
}

std::string format_suite_run_comparison(const Json& run) {
    const Json* compared = json::object_member(run, "compared_with");
    if (compared == nullptr) return "";
    return "compared with suite run " + std::string(json::string_member(*compared, "run").value_or("-")) +
           ": new failures: " + json_list_field_text(*compared, "new_failures") +
           "; fixed: " + json_list_field_text(*compared, "fixed") +
           "; still failing: " + json_list_field_text(*compared, "still_failing");
}

TableRow suite_run_detail_row(const std::string& label, const Json& run, const Json& entry, const std::string& state,
                              const std::string& result) {
    return {label,
            state,
            result,
            suite_try_text(entry, run),
            json_field_text(entry, "/runner/name"),
            json_field_text(entry, "attempt"),
            json_field_text(entry, "duration_ms"),
            json_field_text(entry, "test_run"),
            suite_message_text(entry)};
}

std::string render_suite_run_detail(const Json& run) {
    const auto max_parallel = i64_at(run, "max_parallel");
    std::vector<DetailField> fields{
        {"run", json_field_text(run, "id")},
        {"suite", json_field_text(run, "suite")},
        {"state", json_field_text(run, "state")},
        {"result", json_field_text(run, "result")},
        {"environment", json_field_text(run, "environment")},
        {"params", json_field_text(run, "params")},
        {"retries", json_field_text(run, "retries")},
        {"max parallel", max_parallel ? std::to_string(*max_parallel) : std::string("no limit")},
        {"fail fast", json_field_text(run, "fail_fast")},
        {"evidence", json_field_text(run, "evidence")},
        {"source", json_field_text(run, "/source/kind")},
        {"revision", json_field_text(run, "/source/revision")},
        {"ref", json_field_text(run, "ref")},
        {"trigger", std::string(json::string_member(run, "trigger").value_or("manual"))},
        {"by", suite_run_requester_text(run)},
        {"created", json_timestamp_text(run, "created_at")},
        {"finished", json_timestamp_text(run, "finished_at")},
        // The count parts of the summary line, built alone: cutting the line
        // at its first "): " would cut inside an id or a ref that holds one.
        {"counts", summary_counts(run)},
    };
    std::string out = render_detail_lines(fields, 12);
    if (const Json* files = at_path(run, {"source", "files"}); files != nullptr && files->is_array() && !files->empty()) {
        out += visible_text("files: " + json_value_text(*files)) + "\n";
    }
    out += "\n";

    std::vector<TableRow> rows;
    for (const Json& suite_case : cases_of(run)) {
        const std::string label = suite_case_label(suite_case);
        for (const Json& earlier : tries_of(suite_case)) {
            rows.push_back(suite_run_detail_row(label, run, earlier, "finished", suite_run_status_text(earlier)));
        }
        const Json* result = json::member(suite_case, "result");
        const std::string result_text =
            result != nullptr && !result->is_null() ? suite_case_status_text(suite_case) : std::string("-");
        rows.push_back(suite_run_detail_row(label, run, suite_case, json_field_text(suite_case, "state"), result_text));
    }
    out += format_table({"TEST", "STATE", "RESULT", "TRY", "RUNNER", "ATTEMPT", "MS", "RUN", "MESSAGE"}, rows);
    out += format_excluded_tests(detail::member_or_null(run, "excluded"));
    if (std::string comparison = format_suite_run_comparison(run); !comparison.empty()) {
        out += visible_text(comparison) + "\n";
    }
    return out;
}

std::vector<std::string> suite_runs_table_headers() {
    return {"RUN", "SUITE", "RESULT", "ENV", "SOURCE", "REVISION", "REF", "CASES", "FLAKY", "BY", "CREATED"};
}

std::string render_suite_runs_table(const Json& reply) {
    std::vector<TableRow> rows;
    if (const Json* items = json::array_member(reply, "items")) {
        for (const Json& item : *items) rows.push_back(suite_run_row(item));
    }
    return format_table(suite_runs_table_headers(), rows);
}

ListingTable suite_runs_listing() {
    return {suite_runs_table_headers(), [](const Json& item, TableRows& rows) { rows.add(suite_run_row(item)); }, {},
            {}};
}

// --- printers ------------------------------------------------------------------

void print_suite_run_detail(const OutputContext& ctx, const Json& run) {
    show(ctx, run, [](const Json& r) {
        return RawView{render_suite_cases_table(r) + "\n" + visible_text(format_suite_run_summary(r)) + "\n"};
    });
}

void print_suite_run_started(const OutputContext& ctx, const Json& run, const std::string& run_id) {
    show(ctx, run, [&](const Json& r) {
        const std::string fields = format_field_lines({{"run", json_field_text(r, "id")},
                                                       {"state", json_field_text(r, "state")},
                                                       {"cases", json_field_text(r, "/counts/cases")}});
        return RawView{fields + "\n" + visible_text("wendlectl suite run-show " + run_id) + "\n"};
    });
}

}  // namespace wm::output
