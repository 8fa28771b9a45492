// monitor list, show and run; environment list and show: what they send, what
// they print and the exit code of a run.

#include <gtest/gtest.h>

#include "command_harness.hpp"
#include "wm/commands/monitor.hpp"

namespace wm::commands {
namespace {

using testing::body_of;
using testing::CommandHarness;
using testing::Outcome;

TEST(MonitorList, QueryOfTheFilters) {
    struct Case {
        std::vector<std::string> args;
        const char* path;
    };
    const Case cases[] = {
        {{}, "/api/v1/monitors?limit=1000"},
        {{"--test", "web"}, "/api/v1/monitors?test=web&limit=1000"},
        {{"--test", "a b", "--status", "failing"}, "/api/v1/monitors?status=failing&test=a+b&limit=1000"},
    };
    for (const Case& c : cases) {
        CommandHarness h;
        h.api->reply(200, R"({"items": []})");
        std::vector<std::string> args{"monitor", "list"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(h.run(args).code, 0);
        ASSERT_EQ(h.requests().size(), 1u);
        EXPECT_EQ(h.requests()[0].path, c.path);
    }
}

TEST(MonitorList, Table) {
    CommandHarness h;
    h.api->reply(200, R"({"items": [{"name": "login", "test": "login", "environment": "prod", "owner": "web",
        "interval": "5m", "runners": {"total": 3, "passed": 2, "failed": 1, "error": 0, "stale": 0},
        "last_run_at": "2024-05-01T12:00:00.5Z"}, {"name": "bare"}]})");
    Outcome r = h.run({"monitor", "list"});
    EXPECT_EQ(r.out,
              "NAME   TEST   ENV   OWNER  INTERVAL  RUNNERS  PASSED  FAILED  ERROR  STALE  LAST RUN\n"
              "login  login  prod  web    5m        3        2       1       0      0      2024-05-01T12:00:00Z\n"
              "bare   -      -     -      -         -        -       -       -      -      -\n");
}

TEST(MonitorShow, NameIsOnePathSegment) {
    CommandHarness h;
    h.api->reply(200, R"({"name": "m/1", "runner_states": []})");
    Outcome r = h.run({"monitor", "show", "m/1"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(h.requests()[0].path, "/api/v1/monitors/m%2F1");
    EXPECT_EQ(r.out.rfind("name:        m/1\nowner:", 0), 0u) << r.out;

    CommandHarness dots;
    r = dots.run({"monitor", "show", ".."});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(dots.requests().empty());
}

TEST(MonitorRun, PrintsEveryResultThenExitsByThem) {
    struct Case {
        const char* items;
        int code;
    };
    const Case cases[] = {
        {R"([{"runner": {"name": "h1"}, "result": "passed"}, {"runner": {"name": "h2"}, "result": "passed"}])", 0},
        {"[]", 0},
        {R"([{"runner": {"name": "h1"}, "result": "Passed"}, {"runner": {"name": "h2"}, "result": "passed"}])", 3},
        {R"([{"result": "passed"}, {"result": "failed"}])", 3},
        {R"([{"result": "passed"}, {}])", 3},
        {R"([{"result": "passed"}, "passed"])", 3},
        {"null", 3},
        {R"({"result": "passed"})", 3},
    };
    for (const Case& c : cases) {
        for (bool json_mode : {false, true}) {
            CommandHarness h;
            std::string reply = std::string(R"({"items": )") + c.items + "}";
            h.api->reply(200, reply);
            std::vector<std::string> args{"monitor", "run", "m 1"};
            if (json_mode) args.insert(args.end(), {"-o", "json"});
            Outcome r = h.run(args);
            EXPECT_EQ(r.code, c.code) << c.items;
            EXPECT_EQ(h.requests()[0].method, api::ApiMethod::POST);
            EXPECT_EQ(h.requests()[0].path, "/api/v1/monitors/m%201/runs");
            EXPECT_EQ(body_of(h.requests()[0]), Json::object());
            if (json_mode) {
                EXPECT_EQ(json::parse(r.out).value(), json::parse(reply).value());
            } else {
                EXPECT_EQ(r.out.rfind("RUNNER", 0), 0u) << r.out;
            }
        }
    }
    EXPECT_EQ(monitor_run_exit_code(json::parse(R"({"items": 7})").value()), 3);
    EXPECT_EQ(monitor_run_exit_code(json::parse("{}").value()), 3);
}

TEST(MonitorRun, OneRunnerAndTheTable) {
    CommandHarness h;
    h.api->reply(200, R"({"items": [{"runner": {"name": "h1"}, "result": "Passed", "duration_ms": 812,
                                      "run_id": "r-9", "message": "ok"}]})");
    Outcome r = h.run({"monitor", "run", "login", "--runner", ""});
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(body_of(h.requests()[0]), json::parse(R"({"runner": ""})").value());
    EXPECT_EQ(r.out,
              "RUNNER  RESULT  MS   RUN  MESSAGE\n"
              "h1      Passed  812  r-9  ok\n");

    h.api->reply(422, R"({"title": "Unprocessable", "detail": "no runner h9"})");
    r = h.run({"monitor", "run", "login", "--runner", "h9"});
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.out, "");
}

TEST(EnvironmentList, TableOfEveryPage) {
    CommandHarness h;
    h.api->reply(200, R"({"items": [{"name": "prod", "owner": "web", "selector": {"matchLabels": {"pool": "eu"}},
                                      "value_names": ["db", "region"], "suites": ["smoke"], "monitors": []}],
                          "next_cursor": "x"})")
        .reply(200, R"({"items": [{"name": "staging"}]})");
    Outcome r = h.run({"environment", "list"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(h.requests()[0].path, "/api/v1/environments?limit=1000");
    EXPECT_EQ(h.requests()[1].path, "/api/v1/environments?limit=1000&cursor=x");
    EXPECT_EQ(r.out,
              "NAME     OWNER  SELECTOR             VALUES     SUITES  MONITORS\n"
              "prod     web    matchLabels=pool=eu  db,region  smoke   -\n"
              "staging  -      -                    -          -       -\n");

    h.api->reply(200, R"({"items": 5})");
    EXPECT_EQ(h.run({"environment", "list"}).out, "NAME  OWNER  SELECTOR  VALUES  SUITES  MONITORS\n");
}

TEST(EnvironmentShow, DetailAndJson) {
    const char* reply = R"({"name": "st 1", "values": {"db": {"secretRef": "db-pass"}, "region": "eu"},
        "runners": [{"host": "h1", "agent_id": "a1", "browser": {"product": "chromium", "version": "124"}}]})";
    CommandHarness h;
    h.api->reply(200, reply);
    Outcome r = h.run({"environment", "show", "st 1"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(h.requests()[0].path, "/api/v1/environments/st%201");
    EXPECT_EQ(r.out,
              "name:     st 1\nowner:    -\npath:     -\nrevision: -\nselector: -\nsuites:   -\nmonitors: -\n"
              "tests:    -\n"
              "\n"
              "values:\n"
              "  db     Secret db-pass\n"
              "  region \"eu\"\n"
              "\n"
              "RUNNER  AGENT  BROWSER                       LABELS\n"
              "h1      a1     chromium 124 (not available)  -\n");

    h.api->reply(200, reply);
    r = h.run({"environment", "show", "st 1", "-o", "json"});
    EXPECT_EQ(json::parse(r.out).value(), json::parse(reply).value());

    CommandHarness missing;
    r = missing.run({"environment", "show"});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(missing.requests().empty());
}

}  // namespace
}  // namespace wm::commands
