#include <gtest/gtest.h>

#include "wm/core/json.hpp"
#include "wm/output/test_views.hpp"

namespace wm::output {
namespace {

Json parse(std::string_view text) { return json::parse(text).value(); }

using Row = std::vector<std::string>;

TEST(TestViews, HistoryLatencyCells) {
    struct Case {
        const char* value;
        const char* cell;
    };
    const Case cases[] = {{"1500", "1.5s"}, {"999", "1.0s"},  {"42", "0.0s"},   {"61234", "61.2s"}, {"12.5", "-"},
                          {"\"9\"", "-"},   {"-250", "-0.2s"}, {"250", "0.2s"}, {"350", "0.3s"},    {"null", "-"}};
    for (const Case& c : cases) {
        Json day = parse(std::string(R"({"day":"2024-05-01","passed":3,"p50_ms":)") + c.value + "}");
        Row row = test_history_day_row(day);
        EXPECT_EQ(row[4], c.cell) << c.value;
        EXPECT_EQ(row[5], "-");
    }
    EXPECT_EQ(test_history_day_row(parse("{}")), (Row{"-", "-", "-", "-", "-", "-"}));
}

TEST(TestViews, HistoryPerEnvironmentWithFlakyRate) {
    const Json reply = parse(R"({"items": [
        {"environment": "prod", "runs": 42, "passed": 40, "failed": 1, "error": 1, "final_cases": 40,
         "flaky_cases": 2, "days": [{"day": "2024-05-01", "passed": 40, "failed": 1, "error": 1,
                                      "p50_ms": 250, "p95_ms": 1500}]},
        {"runs": "many", "final_cases": 0, "flaky_cases": 3},
        {"environment": "eu", "runs": 8, "final_cases": 8, "flaky_cases": 1}]})");
    EXPECT_EQ(format_test_history(reply, "web-check", 30),
              "environment prod: 42 run(s), 40 passed, 1 failed, 1 error; flaky 2 of 40 suite run case(s) (5%)\n"
              "  DAY         PASSED  FAILED  ERROR  P50   P95\n"
              "  2024-05-01  40      1       1      0.2s  1.5s\n"
              "\n"
              "no environment: 0 run(s), 0 passed, 0 failed, 0 error\n"
              "  DAY  PASSED  FAILED  ERROR  P50  P95\n"
              "\n"
              "environment eu: 8 run(s), 0 passed, 0 failed, 0 error; flaky 1 of 8 suite run case(s) (12%)\n"
              "  DAY  PASSED  FAILED  ERROR  P50  P95\n"
              "\n"
              "kept runs of the last 30 days only (durations of passed runs)\n");
    for (const char* empty : {R"({"items": []})", R"({"items": {}})", "null"}) {
        EXPECT_EQ(format_test_history(parse(empty), "web-check", 7), "web-check: no kept runs in the last 7 days\n");
    }
    // Server text cannot reach the terminal raw.
    EXPECT_EQ(format_test_history(parse(R"({"items": [{"environment": "a\u001b[2J\nb"}]})"), "t", 1).substr(0, 30),
              "environment a\\x1b[2J\\nb: 0 run");
}

TEST(TestViews, RunDetailWithStepsAndEvidence) {
    const Json run = parse(R"({"id": "r1", "test": "web-check", "monitor": "m", "runner": "h1",
        "result": "failed", "message": "timeout", "environment": "prod",
        "params": {"b": {"secretRef": "pw"}, "a": 3, "c": "x"}, "revision": 12,
        "started_at": "2024-05-01T12:00:00.5Z", "duration_ms": 812,
        "steps": [{"result": "passed", "name": "open", "duration_ms": 12},
                  {"outcome": "failed", "name": "click", "message": "no button"},
                  {"error": "boom"}],
        "evidence": [{"idx": 1, "step": 2, "kind": "frame", "media_type": "image/png", "size": 10}]})");
    EXPECT_EQ(format_test_run_detail(run),
              "run:         r1\n"
              "test:        web-check\n"
              "monitor:     m\n"
              "suite run:   -\n"
              "runner:      h1\n"
              "result:      failed: timeout\n"
              "environment: prod\n"
              "params:      a=3,b=secret:pw,c=x\n"
              "revision:    12\n"
              "started:     2024-05-01T12:00:00Z\n"
              "duration:    812 ms\n"
              "\nsteps:\n"
              "  passed open (12 ms)\n"
              "  failed click: no button\n"
              "  - : boom\n"
              "\nevidence:\n"
              "  IDX  STEP  KIND   TYPE       SIZE\n"
              "  1    2     frame  image/png  10\n");
    const std::string bare = format_test_run_detail(parse(R"({"params": {}, "duration_ms": "5", "steps": []})"));
    EXPECT_NE(bare.find("params:      -\n"), std::string::npos);
    EXPECT_NE(bare.find("duration:    -\n"), std::string::npos);
    EXPECT_EQ(bare.find("steps"), std::string::npos);
}

TEST(TestViews, TrialRunNumbersStepsAndShowsOutput) {
    Json reply = parse(R"({"test": "check", "result": "failed", "duration_ms": 812, "runner": {"name": "runner-1"},
        "message": "step 2 failed", "output": "log 1\nlog\u001b]0;x\u0007 2"})");
    Json steps = Json::array();
    for (int i = 0; i < 10; ++i) steps.push_back(parse(R"({"result": "passed", "name": "s"})"));
    steps[1] = parse(R"({"result": "failed", "name": "click", "line": 12, "error": "no button"})");
    steps[2] = parse(R"({"line": "7"})");
    reply["steps"] = steps;
    const std::string text = format_trial_run(reply);
    EXPECT_EQ(text.substr(0, text.find("  04")),
              "check: failed in 812 ms on runner-1\n"
              "  01 passed s\n"
              "  02 failed click (line 12): no button\n"
              "  03 - \n");
    EXPECT_NE(text.find("  10 passed s\nstep 2 failed\n--- output\nlog 1\nlog\\x1b]0;x\\x07 2\n"), std::string::npos);
    EXPECT_EQ(format_trial_run(parse(R"({"output": ""})")), "-: - in 0 ms on -\n");
}

TEST(TestViews, TestDetailSectionsOnlyWithEntries) {
    EXPECT_EQ(test_detail_text(parse(R"({"name": "t", "selector": {"env": "prod"}, "monitor_summaries": []})")),
              "name:     t\nowner:    -\npath:     -\ntarget:   -\ntimeout:  -\nselector: env=prod\n");
    const std::string full = test_detail_text(parse(R"({"name": "t",
        "monitor_summaries": [{"name": "m", "interval": "5m", "runners": {"total": 3, "failed": 1}}],
        "recent_runs": [{"id": "r1", "result": "passed", "started_at": "2024-05-01T12:00:00.5Z"}]})"));
    EXPECT_NE(full.find("\nMONITOR  INTERVAL  RUNNERS  FAILED  LAST RUN\nm        5m        3        1       -\n"),
              std::string::npos);
    EXPECT_NE(full.find("\nRUN  MONITOR  SUITE RUN  RUNNER  RESULT  STARTED\n"
                        "r1   -        -          -       passed  2024-05-01T12:00:00Z\n"),
              std::string::npos);
}

}  // namespace
}  // namespace wm::output
