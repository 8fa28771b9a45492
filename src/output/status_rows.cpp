#include "wm/output/status_rows.hpp"
#include "wm/output/visible_text.hpp"

#include "reply_access.hpp"
#include "wm/core/json.hpp"
#include "wm/output/rows.hpp"

namespace wm::output {

using detail::at_path;
using detail::string_or;
using detail::string_or_empty;
using detail::text_at;

namespace {

constexpr std::string_view kEnDash = "\u2013";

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

std::string change_set_ref_text(const Json& element) { return "CS-" + json::to_compact(element); }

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
