// Every builder over reply values runs on values of every shape, including
// members of the wrong type at each level, without throwing.

#include <gtest/gtest.h>

#include "wm/core/json.hpp"
#include "wm/output/effects.hpp"
#include "wm/output/environment.hpp"
#include "wm/output/monitor.hpp"
#include "wm/output/records.hpp"
#include "wm/output/rollout.hpp"
#include "wm/output/runner.hpp"
#include "wm/output/rows.hpp"
#include "wm/output/status_rows.hpp"
#include "wm/output/test_views.hpp"

namespace wm::output {
namespace {

std::vector<Json> odd_values() {
    std::vector<Json> values;
    for (const char* text : {"null", "true", "0", "-1", "1.5", "18446744073709551615", "\"\"", "\"x\"", "[]", "{}",
                             "[null,1,\"a\",[],{}]"}) {
        values.push_back(json::parse(text).value());
    }
    return values;
}

// Objects whose members (and their members) take every odd shape.
std::vector<Json> odd_replies() {
    static const char* const kKeys[] = {
        "agent", "key", "count", "selector", "agent_kinds", "revision", "number", "stages", "current_stage",
        "change_set", "type", "default", "x-wm-hidden", "x-wm-help", "description", "sent_events_total", "try",
        "result", "test_run", "kind", "version", "agent_kind", "source", "counts", "requested_by", "p50_ms",
        "guardrails", "value", "ok", "threshold", "agents_applied", "runner", "drain", "labels", "attrs",
        "browser", "state", "params", "excluded", "target_sets", "targets", "changes", "problems",
        "problem_count", "member_changes", "effect", "change_sets", "halt_reason", "winner", "overridden",
        "entries", "items", "online", "load", "desktop", "holder", "cases", "dropped", "dropped_count", "too_old",
        "explore", "screen", "holds", "values", "runners", "runner_states", "unplaced_reason", "secretRef"};
    std::vector<Json> replies = odd_values();
    for (const Json& value : odd_values()) {
        Json flat = Json::object();
        Json nested = Json::object();
        for (const char* key : kKeys) {
            flat[key] = value;
            Json inner = Json::object();
            for (const char* k : kKeys) inner[k] = value;
            nested[key] = inner;
        }
        replies.push_back(flat);
        replies.push_back(nested);
        replies.push_back(Json::array({flat, nested}));
    }
    return replies;
}

TEST(ReplyShapes, BuildersNeverThrow) {
    std::vector<std::string> keys{"key", "count", "stage"};
    for (const Json& reply : odd_replies()) {
        std::string text = json::to_compact(reply).substr(0, 80);
        EXPECT_NO_THROW({
            agent_pipeline_row(reply);
            agent_group_row(reply, keys);
            pin_row(reply);
            rollout_row(reply);
            changeset_row(reply);
            log_entry_row(reply, true);
            suite_list_row(reply, std::nullopt);
            suite_test_row(reply, "e");
            schema_option_row("p", reply, {});
            component_output_text(reply);
            failing_try_run(reply);
            agent_version_of_kind(reply, AgentKind::Vector);
            collect_kind_strings(reply);
            select_items_of_kind(reply, "vector");
            element_texts(reply);
            string_elements(reply);
            object_detail_fields(reply);
            suite_run_row(reply);
            test_history_day_row(reply);
            test_detail_text(reply);
            format_test_run_detail(reply);
            format_test_history(reply, "t", 30);
            format_trial_run(reply);
            rollout_stage_row(reply);
            guardrail_text(reply);
            change_set_ref_text(reply);
            runner_list_row(reply, "key");
            render_runner_table(reply, "key");
            render_runner_detail(reply);
            runner_drain_result_line(reply, "h");
            environment_detail_text(reply);
            monitor_detail_text(reply);
            target_entry_row(reply, keys);
            impact_group_row(reply, keys);
            mib_object_row(reply);
            environment_runner_values(reply);
            label_change_lines(reply);
            label_pair_texts(reply);
            runner_state_pairs(reply);
            param_texts(reply);
            format_excluded_tests(reply);
            target_set_names(reply);
            format_product_availability(reply);
            format_effect_summary(reply);
            format_run_summary(reply);
            format_rollout(reply);
            selector_display_text(reply);
            parse_explain_entries(reply);
            read_explain_entry(reply);
            Provenance::from_json(reply);
        }) << text;
        if (reply.is_array()) {
            for (const Json& element : reply) EXPECT_NO_THROW(format_rollout(element)) << text;
        }
    }
}

}  // namespace
}  // namespace wm::output
