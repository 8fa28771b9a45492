#include <gtest/gtest.h>

#include "wm/core/json.hpp"
#include "wm/output/environment.hpp"
#include "wm/output/monitor.hpp"

namespace wm::output {
namespace {

Json parse(std::string_view text) { return json::parse(text).value(); }

TEST(EnvironmentViews, RunnerBrowsers) {
    struct Case {
        const char* browser;
        const char* text;
    };
    const Case cases[] = {
        {R"({"product":"chromium","version":"124","available":false})", "chromium 124 (not available)"},
        {R"({"product":"chromium","version":"124","available":true})", "chromium 124"},
        {R"({"available":true})", "available"},
        {R"({"version":124,"available":"true"})", "-"},
        {"null", "-"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_product_availability(parse(c.browser)), c.text) << c.browser;

    Json runners = parse(R"([{"host":"h1","browser":{"available":true},"labels":{"a":"b"}},null,{"host":"h2"},5])");
    Json before = runners;
    std::vector<Json> values = environment_runner_values(runners);
    EXPECT_EQ(runners, before);
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0], parse(R"({"host":"h1","browser":"available","labels":{"a":"b"}})"));
    EXPECT_EQ(values[1], parse(R"({"browser":"-"})"));
    EXPECT_EQ(values[2], parse(R"({"host":"h2","browser":"-"})"));
    EXPECT_EQ(values[3], parse("5"));
    EXPECT_TRUE(environment_runner_values(parse("{}")).empty());
}

TEST(EnvironmentViews, DetailWithValuesAndRunners) {
    Json environment = parse(R"({"name":"st 1","owner":"web","path":"environments/st1.toml","revision":12,
        "selector":{"matchLabels":{"pool":"eu"}},"suites":["smoke","nightly"],"monitors":[],
        "values":{"db_password":{"secretRef":"db-pass"},"region":"eu-west","n":3,"flags":{"a":[1,true]},
                  "note":"tab\there\u202e"},
        "runners":[{"host":"h1","agent_id":"a1","browser":{"product":"chromium","version":"124","available":false},
                    "labels":{"pool":"eu","os":"linux"}},
                   {"host":"h2","agent_id":"a2"}]})");
    EXPECT_EQ(environment_detail_text(environment),
              "name:     st 1\n"
              "owner:    web\n"
              "path:     environments/st1.toml\n"
              "revision: 12\n"
              "selector: matchLabels=pool=eu\n"
              "suites:   smoke,nightly\n"
              "monitors: -\n"
              "tests:    -\n"
              "\n"
              "values:\n"
              "  db_password Secret db-pass\n"
              "  flags       {\"a\":[1,true]}\n"
              "  n           3\n"
              "  note        \"tab\\there\\u{202e}\"\n"
              "  region      \"eu-west\"\n"
              "\n"
              "RUNNER  AGENT  BROWSER                       LABELS\n"
              "h1      a1     chromium 124 (not available)  os=linux,pool=eu\n"
              "h2      a2     -                             -\n");
}

TEST(EnvironmentViews, DetailWithoutValuesOrRunners) {
    const char* bare =
        "name:     -\nowner:    -\npath:     -\nrevision: -\nselector: -\nsuites:   -\nmonitors: -\ntests:    -\n"
        "\n"
        "no online runner matches its selector\n";
    for (const char* reply : {"{}", R"({"values":{},"runners":[]})", R"({"values":[1],"runners":{"h":1}})", "[]"}) {
        EXPECT_EQ(environment_detail_text(parse(reply)), bare) << reply;
    }
}

TEST(MonitorViews, Detail) {
    Json monitor = parse(R"({"name":"login","owner":"web","path":"monitors/login.toml","test":"login",
        "environment":"prod","params":{"user":"ana"},"interval":"5m","timeout":"1m",
        "selector":{"matchLabels":{"pool":"eu"}},"runners":["h1","h2"],"last_run_at":"2024-05-01T12:00:00.250Z",
        "unplaced_reason":"no runner matches",
        "runner_states":[{"host":"h1","result":"failed","stale":false,"started_at":"2024-05-01T12:00:00.250Z",
                          "message":"timeout"},{"host":"h2"}]})");
    EXPECT_EQ(monitor_detail_text(monitor),
              "name:        login\n"
              "owner:       web\n"
              "path:        monitors/login.toml\n"
              "test:        login\n"
              "environment: prod\n"
              "params:      user=ana\n"
              "interval:    5m\n"
              "timeout:     1m\n"
              "selector:    matchLabels=pool=eu\n"
              "runners:     h1,h2\n"
              "last run:    2024-05-01T12:00:00Z\n"
              "unplaced: no runner matches\n"
              "\n"
              "RUNNER  RESULT  STALE  LAST RUN              MESSAGE\n"
              "h1      failed  no     2024-05-01T12:00:00Z  timeout\n"
              "h2      -       -      -                     -\n");

    std::string plain = monitor_detail_text(parse(R"({"name":"m","unplaced_reason":null,"runner_states":[]})"));
    EXPECT_EQ(plain.substr(plain.size() - 15), "last run:    -\n");
}

}  // namespace
}  // namespace wm::output
