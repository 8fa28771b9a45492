// The rows of the rollout family's tables: rollouts, their stages with the
// guardrail values, and pins.

#include "reply_access.hpp"
#include "wm/core/json.hpp"
#include "wm/output/rollout.hpp"
#include "wm/output/visible_text.hpp"

namespace wm::output {

using detail::as_i64;
using detail::compact_or_null;
using detail::string_or_empty;
using detail::text_at;

namespace {

// The element of "stages" that "current_stage" indexes from 0; none unless
// that is an integer within the array.
const Json* current_stage_of(const Json& rollout) {
    auto current = as_i64(json::member(rollout, "current_stage"));
    const Json* stages = json::array_member(rollout, "stages");
    if (!current || *current < 0 || stages == nullptr || static_cast<std::uint64_t>(*current) >= stages->size()) {
        return nullptr;
    }
    return &(*stages)[static_cast<std::size_t>(*current)];
}

}  // namespace

TableRow pin_row(const Json& item) {
    std::string target;
    if (auto agent = json::string_member(item, "agent_id")) {
        target = "agent " + std::string(*agent);
    } else {
        const Json* selector = json::member(item, "selector");
        target = text_at(item, {"agent_kinds"}) + " " + selector_display_text(selector ? *selector : Json());
    }
    return {json_field_text(item, "id"),
            "r" + compact_or_null(json::member(item, "revision")),
            std::move(target),
            text_at(item, {"agents"}),
            text_at(item, {"active_now"}),
            json_timestamp_text(item, "starts_at"),
            json_timestamp_text(item, "expires_at"),
            json_field_text(item, "reason")};
}

TableRow rollout_row(const Json& item) {
    const Json* current = current_stage_of(item);
    std::string stage = current != nullptr ? json_field_text(*current, "name") : "-";
    return {"RO-" + compact_or_null(json::member(item, "number")),
            json_field_text(item, "agent_kind"),
            json_field_text(item, "state"),
            "r" + compact_or_null(json::member(item, "from_revision")) + " \u2192 r" +
                compact_or_null(json::member(item, "to_revision")),
            std::move(stage),
            json_timestamp_text(item, "created_at")};
}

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

std::string rollout_progress_line(const Json& rollout) {
    const Json* state = json::member(rollout, "state");
    std::string line = "RO-" + compact_or_null(json::member(rollout, "number")) + " " +
                       (state != nullptr && state->is_string() ? state->get<std::string>() : std::string());
    if (const Json* stage = current_stage_of(rollout)) {
        line += ": stage " + json_field_text(*stage, "name") + " " + json_field_text(*stage, "state") + " " +
                std::to_string(as_i64(json::member(*stage, "agents_applied")).value_or(0)) + "/" +
                std::to_string(as_i64(json::member(*stage, "agents_total")).value_or(0));
    }
    return visible_text(line);
}

}  // namespace wm::output
