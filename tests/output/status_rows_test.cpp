#include <gtest/gtest.h>

#include "wm/core/json.hpp"
#include "wm/output/rollout.hpp"
#include "wm/output/status_rows.hpp"

namespace wm::output {
namespace {

Json parse(std::string_view text) { return json::parse(text).value(); }

using Row = std::vector<std::string>;

TEST(StatusRows, SuiteRunRow) {
    EXPECT_EQ(suite_run_row(parse(R"({"id":"sr-1","suite":"smoke","result":"passed","state":"finished",
                                     "environment":"staging","source":{"kind":"head","revision":12},"ref":"main",
                                     "counts":{"cases":4,"flaky":0},"requested_by":{"display_name":"Zoë"},
                                     "created_at":"2024-05-01T12:34:56.123456Z"})")),
              (Row{"sr-1", "smoke", "passed", "staging", "head", "r12", "main", "4", "0", "Zoë",
                   "2024-05-01T12:34:56Z"}));
    EXPECT_EQ(suite_run_row(parse(R"({"state":"running","trigger":"schedule"})")),
              (Row{"-", "-", "running", "-", "-", "r-", "-", "-", "-", "schedule", "-"}));
    EXPECT_EQ(suite_run_row(parse(R"({"result":null,"state":3,"trigger":"manual","requested_by":"x"})"))[2], "-");
    EXPECT_EQ(suite_run_requester_text(parse(R"({"trigger":"manual"})")), "-");
}

TEST(StatusRows, RolloutStagesAndGuardrails) {
    EXPECT_EQ(rollout_stage_row(parse(R"({"idx":0,"name":"canary","state":"baking","agents_applied":2,
        "agents_total":7,"bake_time":"10m","guardrails":[
        {"name":"error_rate","value":0.031,"threshold":0.05,"ok":true},
        {"name":"p95","value":0.5,"threshold":1,"ok":false}]})")),
              (Row{"0", "canary", "baking", "2/7", "10m", "error_rate 0.03/0.05 ok; p95 0.50/1 BREACHED"}));
    EXPECT_EQ(rollout_stage_row(parse(R"({"agents_total":7,"guardrails":[]})")), (Row{"-", "-", "-", "0/7", "-", "-"}));
    EXPECT_EQ(rollout_stage_row(parse(R"({"agents_applied":2.0,"agents_total":9223372036854775808})"))[3], "0/0");

    struct Case {
        const char* guardrail;
        const char* text;
    };
    const Case cases[] = {
        {R"({"name":"x","value":"0.1","threshold":1,"ok":true})", "x -/1 ok"},
        {R"({"name":"x","value":3,"threshold":1})", "x 3.00/1 ?"},
        {R"({"value":0.125,"ok":"yes"})", " 0.12/- ?"},  // tie on an exact binary value rounds to even
        {R"({"value":0.375,"ok":false})", " 0.38/- BREACHED"},
        {R"({"value":2.675})", " 2.67/- ?"},  // 2.675 is stored just below the tie
        {"null", " -/- ?"},
    };
    for (const Case& c : cases) EXPECT_EQ(guardrail_text(parse(c.guardrail)), c.text) << c.guardrail;

    EXPECT_EQ(change_set_ref_text(parse("3")), "CS-3");
    EXPECT_EQ(change_set_ref_text(parse(R"("a")")), "CS-\"a\"");
}

TEST(StatusRows, TargetsImpactAndMib) {
    std::vector<std::string> keys{"rack", "room", "zone"};
    EXPECT_EQ(target_entry_row(parse(R"({"key":"k1","address":"10.0.0.1:9100","attrs":{"rack":12,"room":""}})"), keys),
              (Row{"k1", "10.0.0.1:9100", "-", "-", "", "-"}));
    EXPECT_EQ(target_attr_cells(parse(R"({"attrs":[1]})"), keys), (Row{"-", "-", "-"}));

    std::vector<std::string> by{"owner", "version"};
    EXPECT_EQ(impact_group_row(parse(R"({"key":{"owner":"ops"},"count":3,"agents":9})"), by), (Row{"ops", "-", "3"}));
    EXPECT_EQ(impact_group_row(parse(R"({"key":{"version":1.5},"agents":["a","b"]})"), by), (Row{"-", "1.5", "a,b"}));
    EXPECT_EQ(impact_group_row(parse("{}"), by), (Row{"-", "-", "-"}));

    EXPECT_EQ(mib_object_row(parse(R"({"name":"ifDescr","oid":"1.3.6.1.2.1.2.2.1.2","kind":"column",
                                      "syntax":"DisplayString","access":"read-only","units":null})")),
              (Row{"ifDescr", "1.3.6.1.2.1.2.2.1.2", "column", "DisplayString", "read-only", ""}));
}

TEST(StatusRows, SmallLists) {
    EXPECT_EQ(label_change_lines(parse(R"({"zone":{"after":"eu"},"team":{"before":"a","after":"b"},"x":3})")),
              (Row{"team: a \u2192 b", "x: \u2013 \u2192 \u2013", "zone: \u2013 \u2192 eu"}));
    EXPECT_TRUE(label_change_lines(parse("{}")).empty());

    EXPECT_EQ(label_pair_texts(parse(R"({"pool":"eu","slots":4})")), (Row{"pool=eu", "slots="}));
    EXPECT_EQ(runner_state_pairs(parse(R"([{"runner":{"name":"r1"},"state":"busy"},{"state":null},7])")),
              (Row{"r1=busy", "-=-", "-=-"}));
    EXPECT_EQ(param_texts(parse(R"({"pw":{"secretRef":"db"},"n":5,"o":{"secretRef":1},"z":null})")),
              (Row{"n=5", "o=secretRef=1", "pw=secret:db", "z=-"}));
    EXPECT_EQ(format_excluded_tests(parse(R"([{"test":"login","reason":"quarantined"},{}])")),
              "excluded: login (quarantined)\nexcluded: - (-)\n");
    EXPECT_EQ(format_excluded_tests(parse("[]")), "");
    EXPECT_EQ(target_set_names(parse(R"(["a",1,"b"])")), (Row{"a", "b"}));
    EXPECT_TRUE(target_set_names(parse(R"("a")")).empty());
}

}  // namespace
}  // namespace wm::output
