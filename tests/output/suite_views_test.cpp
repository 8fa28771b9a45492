// Suite run texts: labels, the case table, the summary line, the run-show
// detail and the two printers, over server replies of every shape.

#include <gtest/gtest.h>

#include "wm/core/json.hpp"
#include "wm/output/io.hpp"
#include "wm/output/suite_views.hpp"

namespace wm::output {
namespace {

Json parse(std::string_view text) { return json::parse(text).value(); }

TEST(SuiteViews, CaseLabels) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"test": "login", "variant": "firefox", "phase": "teardown"})", "[teardown] login [firefox]"},
        {R"({"test": "login", "variant": "", "phase": "setup"})", "[setup] login"},
        {R"({"test": "login", "variant": 3, "phase": "main"})", "login"},
        {R"({"variant": "x"})", " [x]"},
    };
    for (const auto& [entry, label] : cases) EXPECT_EQ(suite_case_label(parse(entry)), label) << entry;
}

TEST(SuiteViews, CaseTableShowsTriesFlagsAndDurations) {
    const Json run = parse(R"({"retries": 1, "cases": [
        {"test": "login", "result": "passed", "flaky": true, "try": 2, "duration_ms": 250,
         "runner": {"name": "r1"},
         "tries": [{"try": 1, "result": "failed", "flaky": true, "message": "timeout", "duration_ms": 1500}]},
        {"test": "cart", "state": "queued", "quarantined": true, "duration_ms": 2.5,
         "waiting": {"message": "no runner"}}]})");
    EXPECT_EQ(render_suite_cases_table(run),
              "TEST   RESULT                TRY     RUNNER  DURATION  MESSAGE\n"
              "login  failed                1 of 2  -       1.5s      timeout\n"
              "login  passed (flaky)        2 of 2  r1      0.2s      -\n"
              "cart   queued (quarantined)  1 of 2  -       -         no runner\n");
    // Without retries there is no TRY column.
    EXPECT_EQ(suite_case_table_headers(parse(R"({"retries": 0})")),
              (std::vector<std::string>{"TEST", "RESULT", "RUNNER", "DURATION", "MESSAGE"}));
    EXPECT_EQ(render_suite_cases_table(parse(R"({"cases": 7})")), "TEST  RESULT  RUNNER  DURATION  MESSAGE\n");
}

TEST(SuiteViews, NumbersAtTheEdgesOfTheRange) {
    EXPECT_EQ(suite_try_text(parse(R"({"try": 1})"), parse(R"({"retries": 9223372036854775807})")),
              "1 of 9223372036854775808");
    EXPECT_EQ(suite_try_text(parse(R"({"try": "2"})"), parse(R"({"retries": "x"})")), "1 of 1");
    EXPECT_EQ(suite_duration_text(parse(R"({"duration_ms": 9223372036854775807})")), "9223372036854775.8s");
    // Ties go to the even tenth of the exact value.
    const std::pair<const char*, const char*> durations[] = {
        {"250", "0.2s"}, {"350", "0.4s"}, {"251", "0.3s"}, {"0", "0.0s"}, {"-250", "-0.2s"}, {"-40", "0.0s"},
        {"-9223372036854775808", "-9223372036854775.8s"}, {"\"250\"", "-"}, {"1e3", "-"}};
    for (const auto& [ms, text] : durations) {
        EXPECT_EQ(suite_duration_text(parse(std::string(R"({"duration_ms": )") + ms + "}")), text) << ms;
    }
    // A count below the finished cases never goes negative.
    const Json run = parse(R"({"id": "x", "state": "running", "source": {"kind": "revision", "revision": 1},
        "counts": {"cases": -9223372036854775808}, "cases": [{"state": "finished"}]})");
    EXPECT_EQ(format_suite_run_summary(run),
              "running suite run x (tests, r1): -9223372036854775808 case(s), 0 not ended");
}

TEST(SuiteViews, SummaryLines) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"id": "sr-17", "suite": "smoke", "state": "finished", "result": "failed", "environment": "staging",
             "source": {"kind": "revision", "revision": 42},
             "counts": {"cases": 12, "passed": 10, "flaky": 1, "failed": 1, "error": 0}, "cases": []})",
         "failed suite run sr-17 (suite smoke, r42, environment staging): 12 case(s), 10 passed, 1 flaky, 1 failed"},
        {R"({"id": 5, "state": "running", "trigger": "schedule", "ref": "abc", "source": {"kind": "files"},
             "counts": {"cases": 5},
             "cases": [{"state": "finished"}, {"state": "finished"}, {"state": "running"}, {}, {}],
             "excluded": [{"test": "a", "reason": "quarantined"}]})",
         "running suite run 5 (tests, r-, schedule, files (unreviewed), ref abc): 5 case(s), 3 not ended, 1 excluded"},
        {R"(null)", "- suite run - (tests, r-, - (unreviewed)): 0 case(s)"},
    };
    for (const auto& [run, line] : cases) EXPECT_EQ(format_suite_run_summary(parse(run)), line) << run;
}

TEST(SuiteViews, RunShowDetail) {
    const Json run = parse(R"({"id": "sr 1", "suite": "smoke", "state": "finished", "result": "failed", "ref": "x): y",
        "retries": 0, "max_parallel": null, "fail_fast": false, "trigger": "schedule",
        "source": {"kind": "files", "revision": 42, "files": ["tests/a.toml", "suites/s.toml"]},
        "created_at": "2024-05-01T12:34:56.123Z",
        "counts": {"cases": 2, "failed": 1},
        "cases": [
          {"test": "login", "state": "finished", "result": "failed", "try": 1, "attempt": 1, "duration_ms": 250,
           "test_run": "tr-1", "message": "boom\u001b[2J"},
          {"test": "cart", "state": "running", "result": null}],
        "excluded": [{"test": "old", "reason": "quarantined"}],
        "compared_with": {"run": "sr 0", "new_failures": [], "fixed": [], "still_failing": ["login", 3]}})");
    EXPECT_EQ(render_suite_run_detail(run),
              "run:          sr 1\n"
              "suite:        smoke\n"
              "state:        finished\n"
              "result:       failed\n"
              "environment:  -\n"
              "params:       -\n"
              "retries:      0\n"
              "max parallel: no limit\n"
              "fail fast:    no\n"
              "evidence:     -\n"
              "source:       files\n"
              "revision:     42\n"
              "ref:          x): y\n"
              "trigger:      schedule\n"
              "by:           schedule\n"
              "created:      2024-05-01T12:34:56Z\n"
              "finished:     -\n"
              "counts:       2 case(s), 1 failed, 1 excluded\n"
              "files: tests/a.toml,suites/s.toml\n"
              "\n"
              "TEST   STATE     RESULT  TRY     RUNNER  ATTEMPT  MS   RUN   MESSAGE\n"
              "login  finished  failed  1 of 1  -       1        250  tr-1  boom\\x1b[2J\n"
              "cart   running   -       1 of 1  -       -        -    -     -\n"
              "excluded: old (quarantined)\n"
              "compared with suite run sr 0: new failures: -; fixed: -; still failing: login\n");
}

struct Streams {
    OutputContext ctx;
    StringWriter* out;
    explicit Streams(bool json) {
        auto writer = std::make_unique<StringWriter>();
        out = writer.get();
        ctx.stdout_writer = std::move(writer);
        ctx.stderr_writer = std::make_unique<StringWriter>();
        ctx.json = json;
    }
};

TEST(SuiteViews, Printers) {
    const Json run = parse(R"({"id": "sr-2", "state": "cancelling", "source": {"kind": "revision", "revision": 3},
        "counts": {"cases": 1}, "cases": [{"test": "a", "state": "queued"}]})");
    Streams table(false);
    print_suite_run_detail(table.ctx, run);
    EXPECT_EQ(table.out->text,
              "TEST  RESULT  RUNNER  DURATION  MESSAGE\n"
              "a     queued  -       -         -\n"
              "\n"
              "cancelling suite run sr-2 (tests, r3): 1 case(s), 1 not ended\n");
    Streams started(false);
    print_suite_run_started(started.ctx, run, "sr-2");
    EXPECT_EQ(started.out->text, "run:   sr-2\nstate: cancelling\ncases: 1\n\nwendlectl suite run-show sr-2\n");
    Streams json(true);
    print_suite_run_started(json.ctx, run, "sr-2");
    EXPECT_EQ(parse(json.out->text), run);
}

}  // namespace
}  // namespace wm::output
