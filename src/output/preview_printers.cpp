#include "wm/output/preview_printers.hpp"

#include "reply_access.hpp"
#include "wm/core/diagnostic.hpp"
#include "wm/core/json.hpp"
#include "wm/core/unicode.hpp"
#include "wm/output/rows.hpp"
#include "wm/output/status_rows.hpp"
#include "wm/output/views.hpp"
#include "wm/output/visible_text.hpp"
#include "wm/spec/inline_value.hpp"

namespace wm::output {

namespace {

using detail::as_i64;

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (const std::string& part : parts) {
        if (!out.empty()) out += separator;
        out += part;
    }
    return out;
}

std::string validate_summary(const Json& reply, bool ok, std::size_t other_errors) {
    const Json* checked = json::member(reply, "checked");
    const Json none;
    const Json& c = checked != nullptr ? *checked : none;
    std::string line = ok ? "ok" : "failed";
    line += ": " + std::to_string(as_i64(json::member(c, "files")).value_or(0)) + " file(s) changed, " +
            std::to_string(as_i64(json::member(c, "artifacts")).value_or(0)) + " artifact(s) rendered";
    const Json* versions = json::member(c, "agent_versions");
    if (const std::string text = joined(string_elements(versions != nullptr ? *versions : none), ", ");
        !text.empty()) {
        line += " for " + text;
    }
    if (other_errors > 0) line += "; " + std::to_string(other_errors) + " error(s) in other files";
    return line;
}

// "  ← {source}{annotation}{ value}" of one contribution, without the line end.
std::string provenance_line(const Provenance& p) {
    std::string line = "  \u2190 ";
    if (p.template_file && p.use) {
        line += *p.template_file + " via " + p.file + " (use " + *p.use;
        if (!p.target_sets.empty()) line += ", reading " + joined(p.target_sets, ", ");
        line += ")";
    } else {
        line += p.file;
    }
    if (!p.precedence) {
        line += p.directive ? "  (route, " + *p.directive + ")" : std::string("  (route)");
    } else {
        line += "  (" + std::to_string(*p.precedence);
        if (p.directive) line += ", " + *p.directive;
        line += ")";
    }
    if (p.value) line += " " + spec::format_inline_value(*p.value);
    return line;
}

// The lines of write_provenance_entry, without their line ends.
std::vector<std::string> provenance_lines(const std::vector<ExplainEntry>& entries) {
    std::vector<std::string> lines;
    for (const ExplainEntry& entry : entries) {
        lines.push_back(entry.path + " = " + (entry.value ? spec::format_inline_value(*entry.value) : "(removed)"));
        for (const Provenance& p : entry.contributions) lines.push_back(provenance_line(p));
    }
    return lines;
}

}  // namespace

void print_validate_report(const OutputContext& ctx, const Json& reply, const FileFilter& filter, bool ok) {
    show(ctx, reply, [&](const Json& r) {
        TextView view;
        std::size_t other_errors = 0;
        const Json* list = json::member(r, "diagnostics");
        for (const Diagnostic& d : diagnostics_from_json(list != nullptr ? *list : Json())) {
            if (filter && d.file && !filter(*d.file)) {
                if (d.severity == Severity::Error) ++other_errors;
                continue;
            }
            view.lines.push_back(format_diagnostic(d));
        }
        view.lines.push_back(validate_summary(r, ok, other_errors));
        return view;
    });
}

std::string write_provenance_entry(const std::vector<ExplainEntry>& entries) {
    std::string out;
    for (const std::string& line : provenance_lines(entries)) out += line + "\n";
    return out;
}

void print_explain_report(const OutputContext& ctx, const Json& reply) {
    show(ctx, reply, [](const Json& r) { return TextView{provenance_lines(parse_explain_entries(r))}; });
}

std::string format_impact_summary(const Json& impact, const std::vector<std::string>& keys) {
    std::string out;

    static constexpr std::pair<std::string_view, std::string_view> kCounters[] = {
        {"agents_changed", "agents changed"},
        {"agents_render_error", "render errors"},
        {"distinct_artifacts", "distinct artifacts"},
        {"by_kind", "by kind"},
    };
    std::vector<DetailField> counters;
    std::size_t width = 0;
    for (const auto& [key, label] : kCounters) {
        const Json* value = json::member(impact, key);
        if (value == nullptr || value->is_null()) continue;
        counters.push_back({std::string(label), json_value_text(*value)});
        width = std::max(width, label.size());
    }
    out += render_detail_lines(counters, width);

    if (const Json* groups = json::array_member(impact, "groups"); groups != nullptr && !groups->empty()) {
        std::vector<std::string> columns = keys;
        if (columns.empty()) {
            if (const Json* key = json::object_member(groups->front(), "key")) {
                for (auto it = key->begin(); it != key->end(); ++it) columns.push_back(it.key());
            }
        }
        std::vector<std::string> headers;
        for (const std::string& column : columns) headers.push_back(unicode::to_upper(column));
        headers.emplace_back("AGENTS");
        std::vector<TableRow> rows;
        for (const Json& group : *groups) rows.push_back(impact_group_row(group, columns));
        out += "\n" + format_table(headers, rows);
    }

    if (const Json* requirements = json::array_member(impact, "requirements");
        requirements != nullptr && !requirements->empty()) {
        out += "\nrequirements:\n";
        for (const Json& requirement : *requirements) {
            std::string line = "  " + std::string(json::string_member(requirement, "rule").value_or(""));
            if (auto team = json::string_member(requirement, "team")) line += " team " + std::string(*team);
            if (json::bool_member(requirement, "four_eyes") == true) line += ", four eyes";
            if (json::bool_member(requirement, "satisfied") == true) line += " (satisfied)";
            line += ": " + std::string(json::string_member(requirement, "reason").value_or(""));
            append_visible_text(out, line);
            out += '\n';
        }
    }
    return out;
}

void print_impact_report(const OutputContext& ctx, const Json& reply, const std::vector<std::string>& keys) {
    show(ctx, reply, [&](const Json& r) { return RawView{format_impact_summary(r, keys)}; });
}

void print_log_entries(const OutputContext& ctx, const Json& reply, bool with_path) {
    show(ctx, reply, [&](const Json& r) {
        ListView view;
        view.headers = {"REVISION", "CREATED", "AUTHOR", "CHANGE SET"};
        if (with_path) view.headers.emplace_back("CHANGE");
        view.headers.emplace_back("MESSAGE");
        if (const Json* items = json::array_member(r, "items")) {
            for (const Json& item : *items) view.rows.push_back(log_entry_row(item, with_path));
        }
        return view;
    });
}

}  // namespace wm::output
