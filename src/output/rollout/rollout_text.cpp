#include "wm/output/rollout.hpp"

#include "reply_access.hpp"
#include "wm/core/json.hpp"
#include "wm/core/selector.hpp"
#include "wm/output/status_rows.hpp"
#include "wm/output/table.hpp"

namespace wm::output {

std::string format_rollout(const Json& rollout) {
    using detail::compact_or_null;

    std::string state = json_field_text(rollout, "state");
    if (auto reason = json::string_member(rollout, "halt_reason")) {
        state += ": ";
        state += *reason;
    }

    std::string change_sets = "-";
    if (const Json* list = json::array_member(rollout, "change_sets"); list != nullptr && !list->empty()) {
        std::vector<std::string> refs;
        for (const Json& element : *list) refs.push_back(change_set_ref_text(element));
        change_sets = detail::join(refs, ", ");
    }

    std::vector<DetailField> fields{
        {"rollout", "RO-" + compact_or_null(json::member(rollout, "number")) + " " +
                        json_field_text(rollout, "agent_kind")},
        {"state", std::move(state)},
        {"revisions", "r" + compact_or_null(json::member(rollout, "from_revision")) + " \u2192 r" +
                          compact_or_null(json::member(rollout, "to_revision"))},
        {"change sets", std::move(change_sets)},
        {"policy", json_field_text(rollout, "policy")},
        {"created", json_timestamp_text(rollout, "created_at") + " by " + json_field_text(rollout, "created_by")},
    };
    std::string out = render_detail_lines(fields, 11);

    const Json* stages = json::array_member(rollout, "stages");
    if (stages != nullptr && !stages->empty()) {
        std::vector<TableRow> rows;
        rows.reserve(stages->size());
        for (const Json& stage : *stages) rows.push_back(rollout_stage_row(stage));
        out += '\n';
        out += format_table({"#", "STAGE", "STATE", "APPLIED", "BAKE", "GUARDRAILS"}, rows);
    }
    return out;
}

std::string selector_display_text(const Json& selector) {
    Result<LabelSelector> read = LabelSelector::from_value(selector);
    if (!read) return json_value_text(selector);
    if (read->empty()) return "(all hosts)";
    return json::to_compact(selector);
}

}  // namespace wm::output
