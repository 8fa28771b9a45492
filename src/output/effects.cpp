#include "wm/output/effects.hpp"

#include "reply_access.hpp"
#include "wm/core/json.hpp"
#include "wm/output/status_rows.hpp"
#include "wm/output/table.hpp"
#include "wm/output/views.hpp"
#include "wm/output/visible_text.hpp"

namespace wm::output {

using detail::string_or_empty;

namespace {

// A JSON integer above zero, in decimal.
std::optional<std::string> positive_integer_text(const Json* value) {
    if (value == nullptr) return std::nullopt;
    if (value->is_number_unsigned()) {
        auto v = value->get<std::uint64_t>();
        if (v > 0) return std::to_string(v);
    } else if (value->is_number_integer()) {
        auto v = value->get<std::int64_t>();
        if (v > 0) return std::to_string(v);
    }
    return std::nullopt;
}

std::string agents_changed_text(const Json& effect) {
    return json_field_text(effect, "agents_changed") + " of " + json_field_text(effect, "agents_total");
}

void targets_form(const Json& effect, const Json& targets, std::string& out) {
    out += render_detail_lines({{"target set", json_field_text(targets, "set")},
                                {"targets", json_field_text(targets, "count")},
                                {"added", json_field_text(targets, "added")},
                                {"removed", json_field_text(targets, "removed")},
                                {"changed", json_field_text(targets, "changed")},
                                {"version written", json_field_text(targets, "version")},
                                {"agents changed", agents_changed_text(effect)}},
                               15);
    if (const Json* changes = json::array_member(targets, "changes")) {
        for (const Json& change : *changes) {
            out += "  " + visible_text(string_or_empty(json::member(change, "change")) + " " +
                                       string_or_empty(json::member(change, "key"))) +
                   "\n";
        }
    }
    if (auto count = positive_integer_text(json::member(targets, "dropped_count"))) {
        out += "dropped records (" + *count + "):\n";
        if (const Json* dropped = json::array_member(targets, "dropped")) {
            for (const Json& record : *dropped) out += "  " + visible_text(string_or_empty(&record)) + "\n";
        }
    }
}

void general_form(const Json& effect, std::string& out) {
    out += render_detail_lines({{"records", json_field_text(effect, "records")},
                                {"matched", json_field_text(effect, "matched")},
                                {"hosts created", json_field_text(effect, "hosts_created")},
                                {"hosts changed", json_field_text(effect, "hosts_changed")},
                                {"hosts losing labels", json_field_text(effect, "hosts_losing_labels")},
                                {"agents changed", agents_changed_text(effect)},
                                {"keys changed", json_field_text(effect, "keys_changed")},
                                {"sensitive keys", json_field_text(effect, "sensitive_keys")},
                                {"members added", json_field_text(effect, "members_added")},
                                {"members removed", json_field_text(effect, "members_removed")},
                                {"members pending", json_field_text(effect, "members_pending")}},
                               19);
    if (const Json* changes = json::array_member(effect, "changes")) {
        for (const Json& change : *changes) {
            const Json* labels = json::member(change, "labels");
            out += "  " + visible_text(string_or_empty(json::member(change, "host")) +
                                       (detail::is_true(json::member(change, "created")) ? " (created)" : "") + ": " +
                                       detail::join(label_change_lines(labels == nullptr ? Json() : *labels), ", ")) +
                   "\n";
        }
    }
    if (const Json* changes = json::array_member(effect, "member_changes")) {
        for (const Json& change : *changes) {
            out += "  " + visible_text(string_or_empty(json::member(change, "change")) + " " +
                                       string_or_empty(json::member(change, "user")) + " " +
                                       string_or_empty(json::member(change, "team"))) +
                   "\n";
        }
    }
    if (auto count = positive_integer_text(json::member(effect, "problem_count"))) {
        out += "problems (" + *count + "):\n";
        if (const Json* problems = json::array_member(effect, "problems")) {
            for (const Json& problem : *problems) {
                out += "  " + visible_text(string_or_empty(json::member(problem, "code")) + " " +
                                           string_or_empty(json::member(problem, "key")) + ": " +
                                           string_or_empty(json::member(problem, "detail"))) +
                       "\n";
            }
        }
    }
}

}  // namespace

void print_done(const OutputContext& context, const Json& answer, std::string_view message) {
    show(context, answer.is_null() ? Json{{"ok", true}} : answer,
         [&](const Json&) { return TextView{{std::string(message)}}; });
}

std::string format_effect_summary(const Json& effect) {
    std::string out;
    if (const Json* targets = json::object_member(effect, "targets")) {
        targets_form(effect, *targets, out);
    } else {
        general_form(effect, out);
    }
    return out;
}

std::string format_run_summary(const Json& run) {
    std::string out = render_detail_lines({{"run", json_field_text(run, "id")},
                                           {"state", json_field_text(run, "state")},
                                           {"error", json_field_text(run, "error")},
                                           {"exceeded", json_field_text(run, "exceeded")},
                                           {"approver", json_field_text(run, "approver")},
                                           {"created", json_field_text(run, "created_at")}},
                                          8);
    const Json* effect = json::member(run, "effect");
    out += format_effect_summary(effect == nullptr ? Json() : *effect);
    return out;
}

}  // namespace wm::output
