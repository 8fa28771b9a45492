#include "wm/output/changeset.hpp"

#include <vector>

#include "reply_access.hpp"
#include "wm/core/diagnostic.hpp"
#include "wm/core/json.hpp"
#include "wm/output/preview_printers.hpp"
#include "wm/output/records.hpp"
#include "wm/output/rows.hpp"
#include "wm/output/table.hpp"
#include "wm/output/views.hpp"
#include "wm/output/visible_text.hpp"

namespace wm::output {

namespace {

using detail::join;
using detail::string_or_empty;

// A member's compact JSON text when it is a number, else "null".
std::string number_text(const Json& value, std::string_view key) {
    const Json* m = json::member(value, key);
    return m != nullptr && m->is_number() ? json::to_compact(*m) : std::string("null");
}

// The cell text of a boolean member; "-" for anything else.
std::string flag_text(const Json& value, std::string_view key) {
    const Json* m = json::member(value, key);
    return m != nullptr && m->is_boolean() ? json_value_text(*m) : std::string("-");
}

// The diagnostics of "validation"."diagnostics" that read.
std::vector<Diagnostic> change_set_diagnostics(const Json& change_set) {
    const Json* validation = json::object_member(change_set, "validation");
    const Json* list = validation != nullptr ? json::array_member(*validation, "diagnostics") : nullptr;
    return list != nullptr ? diagnostics_from_json(*list) : std::vector<Diagnostic>{};
}

std::vector<std::string> diagnostic_lines(const Json& change_set) {
    std::vector<std::string> lines;
    for (const Diagnostic& d : change_set_diagnostics(change_set)) lines.push_back(format_diagnostic(d));
    return lines;
}

// Every line of a text block (a table, a summary) as "  {line}\n".
void append_indented_text(std::string_view text, std::string& out) {
    for (std::string_view line : split_text_lines(text)) {
        out += "  ";
        append_visible_text(out, line);
        out += '\n';
    }
}

// "  {line}\n" with the whole line made visible: a line feed in server text
// cannot start a line of its own.
void append_indented_line(std::string_view line, std::string& out) {
    out += "  ";
    append_visible_text(out, line);
    out += '\n';
}

// "[x] {rule} ({team or pattern}): {reason} — approved by {names}".
std::string requirement_line(const Json& requirement) {
    std::string line = "[";
    line += json::bool_member(requirement, "satisfied") == true ? "x" : " ";
    line += "] ";
    line += json::string_member(requirement, "rule").value_or("");
    if (auto team = json::string_member(requirement, "team")) {
        line += " (" + std::string(*team) + ")";
    } else if (auto pattern = json::string_member(requirement, "pattern")) {
        line += " (" + std::string(*pattern) + ")";
    }
    line += ": ";
    line += json::string_member(requirement, "reason").value_or("");
    const Json* by = json::array_member(requirement, "satisfied_by");
    if (const std::vector<std::string> names = by != nullptr ? string_elements(*by) : std::vector<std::string>{};
        !names.empty()) {
        line += " \u2014 approved by " + join(names, ", ");
    }
    return line;
}

const std::vector<TableColumn> kReviewColumns = {
    {"REVIEWER", "reviewer"}, {"DECISION", "decision"}, {"CURRENT", "current"},
    {"AS", "acting_teams"},   {"AT", "created_at"},     {"COMMENT", "comment"},
};

}  // namespace

std::string format_changeset_validation(const Json& change_set, bool passed) {
    TextView view{diagnostic_lines(change_set)};
    view.lines.push_back("CS-" + number_text(change_set, "number") + ": validation " + (passed ? "passed" : "failed"));
    return render(view);
}

std::string format_changeset_detail(const Json& change_set, const Json& reviews, std::string_view link) {
    const std::vector<DetailField> fields = {
        {"change set", "CS-" + number_text(change_set, "number") + " " +
                           string_or_empty(json::member(change_set, "title"))},
        {"state", json_field_text(change_set, "state")},
        {"external ref", json_field_text(change_set, "external_ref")},
        {"author", json_field_text(change_set, "author")},
        {"base", "r" + number_text(change_set, "base_revision")},
        {"files", json_field_text(change_set, "files_changed")},
        {"validated", flag_text(change_set, "validated")},
        {"approved", flag_text(change_set, "approved")},
        {"link", std::string(link)},
    };
    std::string out = render_detail_lines(fields, 12);

    if (const std::vector<std::string> lines = diagnostic_lines(change_set); !lines.empty()) {
        out += "\nvalidation:\n";
        for (const std::string& line : lines) append_indented_line(line, out);
    }
    if (const Json* impact = json::object_member(change_set, "impact")) {
        out += "\nimpact:\n";
        append_indented_text(format_impact_summary(*impact, {}), out);
    }
    if (const Json* requirements = json::array_member(change_set, "requirements");
        requirements != nullptr && !requirements->empty()) {
        out += "\nrequirements:\n";
        for (const Json& requirement : *requirements) append_indented_line(requirement_line(requirement), out);
    }
    if (const Json* items = json::array_member(reviews, "items"); items != nullptr && !items->empty()) {
        out += "\nreviews:\n";
        append_indented_text(format_json_table(*items, kReviewColumns), out);
    }
    return out;
}

ListingTable changeset_listing() {
    ListingTable table;
    table.headers = {"CHANGE SET", "STATE", "APPROVED", "VALIDATED", "AUTHOR", "BASE", "TITLE"};
    table.rows = [](const Json& item, TableRows& rows) { rows.add(changeset_row(item)); };
    return table;
}

void print_changeset_list(const OutputContext& ctx, const Json& reply) { print_listing(ctx, reply, changeset_listing()); }

void print_changeset_validation(const OutputContext& ctx, const Json& change_set, bool passed) {
    show(ctx, change_set, [passed](const Json& c) { return RawView{format_changeset_validation(c, passed)}; });
}

void print_changeset_revert_draft(const OutputContext& ctx, const Json& reply, std::int64_t revision,
                                  std::string_view link) {
    show(ctx, reply, [&](const Json& r) {
        return TextView{{"CS-" + detail::compact_or_null(json::member(r, "number")) + " draft reverting r" +
                             std::to_string(revision) + ": " +
                             detail::compact_or_null(json::member(r, "files_changed")) + " file(s)",
                         std::string(link)}};
    });
}

void print_changeset_review(const OutputContext& ctx, const Json& reply, const Json& change_set) {
    show(ctx, reply, [&](const Json& r) {
        return line_view(string_or_empty(json::member(r, "decision")) + " CS-" +
                         detail::compact_or_null(json::member(change_set, "number")) + " as " +
                         json_field_text(r, "acting_teams"));
    });
}

void print_changeset_merge_result(const OutputContext& ctx, const Json& reply, const Json& change_set) {
    show(ctx, reply, [&](const Json& r) {
        TextView view{{"merged CS-" + detail::compact_or_null(json::member(change_set, "number")) + " as r" +
                       detail::compact_or_null(json::member(r, "revision"))}};
        if (const Json* rollouts = json::array_member(r, "rollouts")) {
            for (const Json& rollout : *rollouts) {
                view.lines.push_back("rollout RO-" + detail::compact_or_null(json::member(rollout, "number")) + " (" +
                                     string_or_empty(json::member(rollout, "agent_kind")) + ") " +
                                     string_or_empty(json::member(rollout, "state")));
            }
        }
        return view;
    });
}

void print_changeset_submit_result(const OutputContext& ctx, const Json& change_set, std::string_view link) {
    show(ctx, change_set, [&](const Json& c) {
        TextView view{diagnostic_lines(c)};
        std::string line = "CS-" + detail::compact_or_null(json::member(c, "number")) + " " +
                           string_or_empty(json::member(c, "state"));
        if (detail::is_true(json::member(c, "approved"))) line += ", approved";
        view.lines.push_back(std::move(line));
        view.lines.emplace_back(link);
        return view;
    });
}

}  // namespace wm::output
