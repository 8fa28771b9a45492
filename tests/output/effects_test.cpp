#include <gtest/gtest.h>

#include "wm/core/error.hpp"
#include "wm/core/json.hpp"
#include "wm/output/effects.hpp"
#include "wm/output/rollout.hpp"

namespace wm::output {
namespace {

Json parse(std::string_view text) { return json::parse(text).value(); }

const char* const kEmptyGeneralForm =
    "records:             -\n"
    "matched:             -\n"
    "hosts created:       -\n"
    "hosts changed:       -\n"
    "hosts losing labels: -\n"
    "agents changed:      - of -\n"
    "keys changed:        -\n"
    "sensitive keys:      -\n"
    "members added:       -\n"
    "members removed:     -\n"
    "members pending:     -\n";

TEST(EffectSummary, TargetsForm) {
    EXPECT_EQ(format_effect_summary(parse(R"({"targets":{"count":3}})")),
              "target set:      -\n"
              "targets:         3\n"
              "added:           -\n"
              "removed:         -\n"
              "changed:         -\n"
              "version written: -\n"
              "agents changed:  - of -\n");
    EXPECT_EQ(format_effect_summary(parse(R"({"agents_changed":2,"agents_total":10,"targets":{
        "set":"edge","count":2,"added":1,"removed":0,"changed":1,"version":4,
        "changes":[{"change":"added","key":"k1"},{"change":5}],
        "dropped_count":2,"dropped":["bad row",7]}})")),
              "target set:      edge\n"
              "targets:         2\n"
              "added:           1\n"
              "removed:         0\n"
              "changed:         1\n"
              "version written: 4\n"
              "agents changed:  2 of 10\n"
              "  added k1\n"
              "   \n"
              "dropped records (2):\n"
              "  bad row\n"
              "  \n");
    // A zero, negative or fractional count prints no dropped list.
    for (const char* count : {"0", "-1", "2.5", "\"2\""}) {
        std::string effect = std::string(R"({"targets":{"dropped_count":)") + count + R"(,"dropped":["x"]}})";
        EXPECT_EQ(format_effect_summary(parse(effect)).find("dropped"), std::string::npos) << count;
    }
}

TEST(EffectSummary, GeneralForm) {
    EXPECT_EQ(format_effect_summary(Json()), kEmptyGeneralForm);
    EXPECT_EQ(format_effect_summary(parse(R"({"targets":5})")), kEmptyGeneralForm);
    EXPECT_EQ(format_effect_summary(parse("[1,2]")), kEmptyGeneralForm);

    std::string text = format_effect_summary(parse(R"({"matched":4,"changes":[
        {"host":"h1","created":true,"labels":{"zone":{"after":"b"},"env":{"before":"dev","after":"prod"}}},
        {"host":"h2"},{"created":"yes","labels":[]}],
        "member_changes":[{"change":"added","user":"ana","team":"ops"},{"user":null}],
        "problem_count":2,"problems":[{"code":"label.invalid","key":"Zone","detail":"upper case"},3]})"));
    EXPECT_EQ(text.substr(std::string(kEmptyGeneralForm).size()),
              "  h1 (created): env: dev \u2192 prod, zone: \u2013 \u2192 b\n"
              "  h2: \n"
              "  : \n"
              "  added ana ops\n"
              "    \n"
              "problems (2):\n"
              "  label.invalid Zone: upper case\n"
              "   : \n");
    EXPECT_EQ(text.substr(0, 21), "records:             ");

    for (const char* count : {"0", "-1", "2.5", "\"2\""}) {
        std::string effect = std::string(R"({"problem_count":)") + count + R"(,"problems":[{"code":"x"}]})";
        EXPECT_EQ(format_effect_summary(parse(effect)), kEmptyGeneralForm) << count;
    }
    EXPECT_EQ(format_effect_summary(parse(R"({"problem_count":2,"problems":[]})")),
              std::string(kEmptyGeneralForm) + "problems (2):\n");
}

TEST(EffectSummary, RunSummary) {
    EXPECT_EQ(format_run_summary(parse(R"({"id":"run-1","state":"done","created_at":"2024-05-01T12:34:56.5Z"})")),
              std::string("run:      run-1\n"
                          "state:    done\n"
                          "error:    -\n"
                          "exceeded: -\n"
                          "approver: -\n"
                          "created:  2024-05-01T12:34:56.5Z\n") +
                  kEmptyGeneralForm);
}

TEST(PrintDone, JsonAndTableModes) {
    struct Case {
        bool json;
        const char* answer;
        const char* printed;
    };
    const Case cases[] = {
        {true, "null", "{\n  \"ok\": true\n}\n"},
        {true, "false", "false\n"},
        {true, "{}", "{}\n"},
        {false, "{\"id\":1}", "deleted zone eu\n"},
    };
    for (const Case& c : cases) {
        OutputContext context;
        auto out = std::make_unique<StringWriter>();
        StringWriter* written = out.get();
        context.stdout_writer = std::move(out);
        context.json = c.json;
        print_done(context, parse(c.answer), "deleted zone eu");
        EXPECT_EQ(written->text, c.printed) << c.answer;
    }
    OutputContext closed;
    auto out = std::make_unique<StringWriter>();
    out->fail = true;
    closed.stdout_writer = std::move(out);
    EXPECT_THROW(print_done(closed, Json(), "done"), Error);
}

TEST(RolloutText, FullRollout) {
    EXPECT_EQ(format_rollout(parse(R"({"number":7,"agent_kind":"vector","state":"halted",
        "halt_reason":"guardrail breached","from_revision":3,"to_revision":4,"change_sets":[3,4],
        "policy":"default","created_at":"2024-05-01T12:34:56.789Z","created_by":"ana",
        "stages":[{"idx":0,"name":"canary","state":"done","agents_applied":1,"agents_total":1,"bake_time":"5m",
                   "guardrails":[{"name":"p95","value":0.5,"threshold":1,"ok":false}]},
                  {"idx":1,"name":"all","state":"pending","agents_total":40}]})")),
              "rollout:     RO-7 vector\n"
              "state:       halted: guardrail breached\n"
              "revisions:   r3 \u2192 r4\n"
              "change sets: CS-3, CS-4\n"
              "policy:      default\n"
              "created:     2024-05-01T12:34:56Z by ana\n"
              "\n"
              "#  STAGE   STATE    APPLIED  BAKE  GUARDRAILS\n"
              "0  canary  done     1/1      5m    p95 0.50/1 BREACHED\n"
              "1  all     pending  0/40     -     -\n");
}

TEST(RolloutText, MissingMembers) {
    const std::string bare =
        "rollout:     RO-null -\n"
        "state:       -\n"
        "revisions:   rnull \u2192 r5\n"
        "change sets: -\n"
        "policy:      -\n"
        "created:     - by -\n";
    EXPECT_EQ(format_rollout(parse(R"({"to_revision":5,"halt_reason":3})")), bare);
    EXPECT_EQ(format_rollout(parse(R"({"to_revision":5,"change_sets":[],"stages":[]})")), bare);
    EXPECT_EQ(format_rollout(parse(R"({"change_sets":["x"]})")).find("change sets: CS-\"x\"\n") != std::string::npos,
              true);
}

TEST(RolloutText, SelectorDisplay) {
    struct Case {
        const char* selector;
        const char* text;
    };
    const Case cases[] = {
        {"{}", "(all hosts)"},
        {R"({"matchLabels":{}})", "(all hosts)"},
        {R"({"matchLabels":{"env":"prod"}})", R"({"matchLabels":{"env":"prod"}})"},
        {R"({"matchExpressions":[{"key":"tier","operator":"In","values":["web"]}],"matchLabels":{"env":"prod"}})",
         R"({"matchExpressions":[{"key":"tier","operator":"In","values":["web"]}],"matchLabels":{"env":"prod"}})"},
        {R"("prod")", "prod"},
        {"null", "-"},
        {R"({"display_name":"everything","other":1})", "everything"},
    };
    for (const Case& c : cases) EXPECT_EQ(selector_display_text(parse(c.selector)), c.text) << c.selector;
}

}  // namespace
}  // namespace wm::output
