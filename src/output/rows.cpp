#include "wm/output/rows.hpp"
#include "wm/output/visible_text.hpp"

#include <charconv>

#include "reply_access.hpp"
#include "wm/core/json.hpp"

namespace wm::output {

using detail::as_i64;
using detail::at_path;
using detail::compact_or_null;
using detail::text_at;

namespace detail {

std::string fixed_decimals(double value, int decimals) {
    char buffer[512];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return json::double_text(value);
    return std::string(buffer, end);
}

}  // namespace detail

TableRow agent_pipeline_row(const Json& item) {
    return {text_at(item, {"agent", "host_name"}), text_at(item, {"agent", "kind"}), text_at(item, {"agent", "health"}),
            text_at(item, {"value"}), text_at(item, {"component_id"})};
}

TableRow agent_group_row(const Json& group, const std::vector<std::string>& keys) {
    TableRow row = detail::group_key_cells(group, keys);
    row.push_back(text_at(group, {"count"}));
    return row;
}

TableRow changeset_row(const Json& item) {
    return {"CS-" + compact_or_null(json::member(item, "number")),
            json_field_text(item, "state"),
            text_at(item, {"approved"}),
            text_at(item, {"validated"}),
            json_field_text(item, "author"),
            "r" + compact_or_null(json::member(item, "base_revision")),
            json_field_text(item, "title")};
}

TableRow log_entry_row(const Json& item, bool with_path) {
    TableRow row;
    row.push_back("r" + compact_or_null(json::member(item, "revision")));
    row.push_back(json_timestamp_text(item, "created_at"));
    row.push_back(json_field_text(item, "created_by"));
    auto change_set = as_i64(json::member(item, "change_set"));
    row.push_back(change_set ? "CS-" + std::to_string(*change_set) : "-");
    if (with_path) row.push_back(json_field_text(item, "change"));
    row.push_back(json_field_text(item, "message"));
    return row;
}

TableRow suite_list_row(const Json& file_item, const std::optional<SuiteListCells>& suite) {
    TableRow row{json_field_text(file_item, "name"), json_field_text(file_item, "owner")};
    if (suite) {
        row.push_back(suite->tests);
        row.push_back(std::to_string(suite->matched));
        row.push_back(suite->selector);
    } else {
        row.insert(row.end(), {"-", "-", "-"});
    }
    return row;
}

TableRow suite_test_row(const Json& test_item, std::string_view entry) {
    return {json_field_text(test_item, "name"), std::string(entry), json_field_text(test_item, "owner"),
            json_field_text(test_item, "path")};
}

std::optional<TableRow> schema_option_row(std::string_view name, const Json& property,
                                          const std::set<std::string>& required) {
    if (detail::is_true(json::member(property, "x-wm-hidden"))) return std::nullopt;

    std::string type;
    if (auto t = json::string_member(property, "type")) {
        type = std::string(*t);
    } else {
        type = text_at(property, {"type"});
    }

    std::string default_text;
    const Json* def = json::member(property, "default");
    if (def == nullptr || def->is_null()) {
        default_text = "-";
    } else if (def->is_string()) {
        default_text = def->get<std::string>();
    } else {
        default_text = json::to_compact(*def);
    }

    std::string description;
    std::optional<std::string_view> help = json::string_member(property, "x-wm-help");
    if (!help) help = json::string_member(property, "description");
    if (help) {
        std::string_view text = *help;
        std::size_t newline = text.find('\n');
        if (newline != std::string_view::npos) {
            text = text.substr(0, newline);
            if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        }
        description = std::string(text);
    }

    std::string required_text = required.contains(std::string(name)) ? "yes" : "-";
    return TableRow{std::string(name), std::move(type), std::move(required_text), std::move(default_text),
                    std::move(description)};
}

std::string component_output_text(const Json& output) {
    std::string text = detail::string_or_empty(json::member(output, "output_id"));
    text += '=';
    const Json* sent = json::member(output, "sent_events_total");
    if (sent != nullptr && sent->is_string()) {
        text += sent->get<std::string>();
    } else {
        text += compact_or_null(sent);
    }
    return text;
}

std::optional<FailingTry> failing_try_run(const Json& try_item) {
    auto result = json::string_member(try_item, "result");
    if (!result || (*result != "failed" && *result != "error" && *result != "unknown")) return std::nullopt;
    auto run = json::string_member(try_item, "test_run");
    if (!run) return std::nullopt;
    return FailingTry{as_i64(json::member(try_item, "try")).value_or(1), std::string(*run)};
}

std::optional<std::string> agent_version_of_kind(const Json& agent, AgentKind kind) {
    auto agent_kind = json::string_member(agent, "agent_kind");
    if (!agent_kind || *agent_kind != agent_kind_name(kind)) return std::nullopt;
    auto version = json::string_member(agent, "version");
    if (!version) return std::nullopt;
    return std::string(*version);
}

std::vector<std::string> collect_kind_strings(const Json& agents) {
    std::vector<std::string> out;
    if (!agents.is_array()) return out;
    for (const Json& agent : agents) {
        if (auto kind = json::string_member(agent, "kind")) out.emplace_back(*kind);
    }
    return out;
}

std::vector<Json> select_items_of_kind(const Json& agents, std::string_view kind) {
    std::vector<Json> out;
    if (!agents.is_array()) return out;
    for (const Json& agent : agents) {
        if (json::string_member(agent, "kind") == kind) out.push_back(agent);
    }
    return out;
}

std::vector<std::string> collect_agent_kind_names(std::span<const AgentKind> kinds) {
    std::vector<std::string> out;
    out.reserve(kinds.size());
    for (AgentKind kind : kinds) out.emplace_back(agent_kind_name(kind));
    return out;
}

std::vector<std::string> element_texts(const Json& value) {
    std::vector<std::string> out;
    if (!value.is_array()) return out;
    for (const Json& element : value) out.push_back(json_value_text(element));
    return out;
}

std::vector<std::string> string_elements(const Json& value) {
    std::vector<std::string> out;
    if (!value.is_array()) return out;
    for (const Json& element : value) {
        if (element.is_string()) out.push_back(element.get<std::string>());
    }
    return out;
}

std::vector<DetailField> object_detail_fields(const Json& object) {
    std::vector<DetailField> out;
    if (!object.is_object()) return out;
    for (auto it = object.begin(); it != object.end(); ++it) out.push_back({it.key(), json_value_text(it.value())});
    return out;
}

void append_indented_lines(const std::vector<std::string>& items, std::string& out) {
    for (const std::string& item : items) {
        out += "  ";
        append_visible_text(out, item);
        out += '\n';
    }
}

std::optional<std::optional<std::string>> canonical_tree_entry(
    std::string_view path, const std::optional<std::string>& bytes,
    const std::function<bool(std::string_view path)>& passes_filters, const Canonicalizer& canonicalize) {
    if (passes_filters && !passes_filters(path)) return std::nullopt;
    using Entry = std::optional<std::string>;
    if (!bytes) return std::make_optional(Entry());
    if (canonicalize) {
        if (Entry canonical = canonicalize(path, *bytes)) return std::make_optional(std::move(canonical));
    }
    return std::make_optional(bytes);
}

SpecTreeEntries canonical_tree_entries(const SpecTreeEntries& tree,
                                       const std::function<bool(std::string_view path)>& passes_filters,
                                       const Canonicalizer& canonicalize) {
    SpecTreeEntries out;
    for (const auto& [path, bytes] : tree) {
        if (auto entry = canonical_tree_entry(path, bytes, passes_filters, canonicalize)) {
            out.emplace(path, std::move(*entry));
        }
    }
    return out;
}

}  // namespace wm::output
