#include <gtest/gtest.h>

#include <random>

#include "wm/core/json.hpp"
#include "wm/output/runner.hpp"

namespace wm::output {
namespace {

Json parse(std::string_view text) { return json::parse(text).value(); }

using Row = std::vector<std::string>;

TEST(RunnerViews, Cells) {
    Json runner = parse(R"({"host_name":"r1","version":"1.2","labels":{"pool":"eu","n":1},
        "last_seen_at":"2024-05-01T12:34:56.9Z",
        "runner":{"online":false,"test_api":"3","too_old":"needs 4",
                  "browser":{"available":true},"load":{"cases":{"busy":1,"total":4}},
                  "desktop":{"enabled":true,"available":true,"holder":{"kind":"session","name":"ana"}}},
        "drain":{"state":"draining","holds":2}})");
    EXPECT_EQ(runner_online_text(runner), "no, seen 2024-05-01T12:34:56Z");
    EXPECT_EQ(runner_test_api_text(runner), "3 (too old)");
    EXPECT_EQ(runner_cases_text(runner), "1/4");
    EXPECT_EQ(runner_desktop_text(runner), "available (exploration session of ana)");
    EXPECT_EQ(runner_trust_text(runner), "trusted");
    EXPECT_EQ(runner_drain_text(runner), "draining (2 held)");

    auto [group, row] = runner_list_row(runner, "pool");
    EXPECT_EQ(group, "eu");
    EXPECT_EQ(row, (Row{"eu", "r1", "no, seen 2024-05-01T12:34:56Z", "1.2", "3 (too old)", "1/4",
                        "available (exploration session of ana)", "trusted", "draining (2 held)"}));
    EXPECT_EQ(runner_list_row(runner, "n").group, "-");
    EXPECT_EQ(runner_list_row(runner, "zone").group, "-");
    auto [no_group, short_row] = runner_list_row(runner, std::nullopt);
    EXPECT_EQ(no_group, "");
    EXPECT_EQ(short_row.size(), 8u);

    Json bare = parse("{}");
    EXPECT_EQ(runner_list_row(bare, std::nullopt).cells,
              (Row{"-", "never seen", "-", "-", "-", "-", "-", "-"}));

    Json other = parse(R"({"runner":{"online":true,"browser":{"available":false},
        "desktop":{"enabled":true,"state":"busy","holder":{"kind":"robot","name":4}},"admin_desktop":true},
        "drain":{"state":"","holds":"x"}})");
    EXPECT_EQ(runner_online_text(other), "yes");
    EXPECT_EQ(runner_cases_text(other), "not available");
    EXPECT_EQ(runner_desktop_text(other), "busy (robot )");
    EXPECT_EQ(runner_trust_text(other), "administrator");
    EXPECT_EQ(runner_drain_text(other), "");
    Json negative_load = parse(R"({"runner":{"browser":{"available":true},"load":{"cases":{"busy":-1,"total":2}}}})");
    EXPECT_EQ(runner_cases_text(negative_load), "-");
    EXPECT_EQ(runner_desktop_text(parse(R"({"runner":{"desktop":{"enabled":"true"}}})")), "-");
    EXPECT_EQ(runner_desktop_text(parse(R"({"runner":{"desktop":{"enabled":true,"holder":{"kind":"trial"}}}})")),
              "unavailable (trial run of )");
}

TEST(RunnerViews, LoadAndDrainCells) {
    struct Case {
        const char* load;
        const char* text;
    };
    const Case loads[] = {{R"({"busy":2,"total":4})", "2/4"},  {R"({"busy":2,"total":-1})", "-"},
                          {R"({"busy":2,"total":4.5})", "-"}, {R"({"busy":"2","total":4})", "-"},
                          {R"({"busy":0})", "-"},             {"[1,2]", "-"}};
    for (const Case& c : loads) {
        Json agent = parse(std::string(R"({"runner":{"load":{"sessions":)") + c.load + "}}}");
        EXPECT_EQ(runner_load_text(agent, "sessions"), c.text) << c.load;
    }

    const Case drains[] = {{R"({"state":"draining"})", "draining (0 held)"},
                           {R"({"state":"draining","holds":3})", "draining (3 held)"},
                           {R"({"state":"draining","holds":18446744073709551615})", "draining (0 held)"},
                           {R"({"state":"drained","holds":3})", "drained"},
                           {R"({"state":7})", "-"},
                           {"\"draining\"", "-"}};
    for (const Case& c : drains) {
        EXPECT_EQ(runner_drain_text(parse(std::string(R"({"drain":)") + c.load + "}")), c.text) << c.load;
    }
    // Any string in too_old marks the API as too old, the empty one too; true does not.
    EXPECT_EQ(runner_test_api_text(parse(R"({"runner":{"test_api":"2","too_old":""}})")), "2 (too old)");
    EXPECT_EQ(runner_test_api_text(parse(R"({"runner":{"test_api":"2","too_old":true}})")), "2");
}

RunnerRow row(std::string group, Row cells) { return {std::move(group), std::move(cells)}; }

TEST(RunnerViews, RowOrder) {
    // Groups in byte order with "-" last; within a group the host, upper case first.
    std::vector<RunnerRow> rows{row("b", {"b", "h1"}),  row("-", {"-", "a"}),   row("a", {"a", "web"}),
                                row("a", {"a", "Web"}), row("ab", {"ab", "x"}),  row("", {"", "z"}),
                                row("-", {"-", "A"}),   row("a", {"a", "web"})};
    std::vector<RunnerRow> sorted = rows;
    sort_runner_rows(sorted);
    std::vector<Row> cells;
    for (const RunnerRow& r : sorted) cells.push_back(r.cells);
    EXPECT_EQ(cells, (std::vector<Row>{{"", "z"}, {"a", "Web"}, {"a", "web"}, {"a", "web"}, {"ab", "x"},
                                       {"b", "h1"}, {"-", "A"}, {"-", "a"}}));

    // The insertion step applied row by row gives the stable sort, ties kept
    // in input order.
    std::mt19937 random(7);
    std::vector<RunnerRow> many;
    const char* groups[] = {"-", "a", "b", "-x", ""};
    const char* hosts[] = {"h", "H", "h2", ""};
    for (int i = 0; i < 200; ++i) {
        many.push_back(row(groups[random() % 5], {hosts[random() % 4], std::to_string(i % 3), std::to_string(i)}));
    }
    std::vector<RunnerRow> stable = many;
    sort_runner_rows(stable);
    for (std::size_t i = 0; i < many.size(); ++i) insert_sorted_runner_row(many, i);
    for (std::size_t i = 0; i < many.size(); ++i) {
        EXPECT_EQ(many[i].group, stable[i].group) << i;
        EXPECT_EQ(many[i].cells, stable[i].cells) << i;
    }
}

TEST(RunnerViews, TableGroupedByAPool) {
    Json items = parse(R"([
        {"host_name":"web-2","labels":{"pool":"eu"},"runner":{"online":true}},
        {"host_name":"solo","labels":{"pool":4}},
        {"host_name":"Web-9","labels":{"pool":"eu"},"runner":{"online":true}},
        {"host_name":"dash","labels":{"pool":"-"}},
        {"host_name":"us-1","labels":{"pool":"us"},"version":"2.0"}])");
    EXPECT_EQ(render_runner_table(items, "pool"),
              "POOL  HOST   ONLINE      VERSION  API  CASES  DESKTOP  TRUST  DRAIN\n"
              "eu    Web-9  yes         -        -    -      -        -      -\n"
              "eu    web-2  yes         -        -    -      -        -      -\n"
              "us    us-1   never seen  2.0      -    -      -        -      -\n"
              "-     dash   never seen  -        -    -      -        -      -\n"
              "-     solo   never seen  -        -    -      -        -      -\n");
    EXPECT_EQ(render_runner_table(items, std::nullopt),
              "HOST   ONLINE      VERSION  API  CASES  DESKTOP  TRUST  DRAIN\n"
              "Web-9  yes         -        -    -      -        -      -\n"
              "dash   never seen  -        -    -      -        -      -\n"
              "solo   never seen  -        -    -      -        -      -\n"
              "us-1   never seen  2.0      -    -      -        -      -\n"
              "web-2  yes         -        -    -      -        -      -\n");
    const char* header = "HOST  ONLINE  VERSION  API  CASES  DESKTOP  TRUST  DRAIN\n";
    EXPECT_EQ(render_runner_table(parse("[]"), std::nullopt), header);
    EXPECT_EQ(render_runner_table(parse(R"({"items":[]})"), std::nullopt), header);
}

TEST(RunnerViews, DetailOfABusyDesktopRunner) {
    Json agent = parse(R"({"host_name":"win-7","id":"a/1","version":"3.1.0","health":"degraded",
        "health_message":"disk 91%","last_seen_at":"2024-05-01T12:34:56.5+02:00",
        "labels":{"pool":"eu","slots":2,"os":"windows"},
        "drain":{"state":"draining","reason":"patching"},
        "runner":{"online":false,"test_api":"4","too_old":"needs 5",
          "browser":{"product":"chromium","version":"124","available":false,"message":"crashed"},
          "load":{"monitors":{"busy":1,"total":2},"cases":{"busy":0,"total":4}},
          "desktop":{"enabled":true,"available":false,"message":"locked","user":"dev1","session":3,
                     "holder":{"kind":"session","name":"dev1"},"screen":{"width":1920,"height":1080},
                     "reconnected_at":"2024-05-02T08:00:00.123Z"},
          "untrusted_desktop":true,"untrusted_desktop_since":"2024-04-01T00:00:00.000Z",
          "explore":{"desktop":true},"paired":true}})");
    EXPECT_EQ(render_runner_detail(agent),
              "host:         win-7\n"
              "id:           a/1\n"
              "version:      3.1.0\n"
              "test api:     4: needs 5\n"
              "online:       no, seen 2024-05-01T10:34:56Z\n"
              "health:       degraded: disk 91%\n"
              "browser:      chromium 124, not available: crashed\n"
              "slots:        monitors 1/2, cases 0/4, sessions -\n"
              "desktop:      unavailable (exploration session of dev1): locked\n"
              "desktop user: dev1, session 3\n"
              "screen:       1920x1080 at 100 %\n"
              "reconnected:  2024-05-02T08:00:00Z\n"
              "trust:        untrusted since 2024-04-01T00:00:00Z: desktop tests get only Secrets with "
              "allowInUnreviewed\n"
              "explores:     browser and desktop apps\n"
              "paired:       yes\n"
              "drain:        draining since -: patching; holds 0 case(s) or session(s)\n"
              "labels:       os=windows,pool=eu,slots=\n");
}

TEST(RunnerViews, DetailLinesAndTheirFallbacks) {
    EXPECT_EQ(render_runner_detail(parse("{}")),
              "host:     -\n"
              "id:       -\n"
              "version:  -\n"
              "test api: -\n"
              "online:   never seen\n"
              "health:   -\n"
              "browser:  -\n"
              "slots:    monitors -, cases -, sessions -\n"
              "explores: no\n"
              "drain:    no\n"
              "labels:   -\n");

    // One line of the view for each runner, the labels padded to the longest one present.
    struct Case {
        const char* agent;
        const char* line;
    };
    const Case cases[] = {
        {R"({"quarantined":true,"quarantine_reason":"flaky"})", "quarantined: flaky\n"},
        {R"({"drain":{"state":"drained","since":"2024-05-01T10:00:00Z","holds":4}})",
         "drain:       drained since 2024-05-01T10:00:00Z\n"},
        {R"({"runner":{"browser":{"available":true}}})", "browser:     none found\n"},
        {R"({"runner":{"browser":{"product":"firefox"}}})", "browser:     firefox, not available\n"},
        {R"({"runner":{"explore":{"desktop":"yes"}}})", "explores:    browser\n"},
        // Administrator's desktops show in the table even when disabled, in the detail only when enabled.
        {R"({"runner":{"admin_desktop":true,"admin_desktop_since":"2024-01-02T03:04:05.6Z",
                       "desktop":{"enabled":true,"state":"ready","screen":{"width":800,"height":"600"}}}})",
         "trust:        administrator's desktop since 2024-01-02T03:04:05Z: receives no secrets\n"},
    };
    for (const Case& c : cases) {
        Json agent = parse(c.agent);
        if (!json::member(agent, "quarantined")) agent["quarantined"] = true;  // widen the labels alike
        std::string detail = render_runner_detail(agent);
        EXPECT_NE(detail.find(c.line), std::string::npos) << c.agent << "\n" << detail;
    }
    Json admin = parse(R"({"runner":{"admin_desktop":true}})");
    EXPECT_EQ(runner_trust_text(admin), "administrator");
    EXPECT_EQ(render_runner_detail(admin).find("trust"), std::string::npos);
    Json odd_screen = parse(R"({"runner":{"desktop":{"enabled":true,"screen":{"width":800,"height":"600"}}}})");
    EXPECT_EQ(render_runner_detail(odd_screen).find("screen"), std::string::npos);
}

TEST(RunnerViews, ServerTextCannotDriveTheTerminal) {
    Json agent = parse(R"({"host_name":"evil\u001b]0;title\u0007","labels":{"pool":"a\nb"},
        "drain":{"state":"drained","reason":"x\u202ey"}})");
    std::string table = render_runner_table(Json::array({agent}), "pool");
    EXPECT_EQ(table.find('\x1b'), std::string::npos);
    EXPECT_NE(table.find("a\\nb  evil\\x1b]0;title\\x07"), std::string::npos) << table;
    std::string detail = render_runner_detail(agent);
    EXPECT_NE(detail.find("x\\u{202e}y"), std::string::npos) << detail;
}

TEST(RunnerViews, DrainResult) {
    struct Case {
        const char* reply;
        const char* line;
    };
    const Case cases[] = {
        {R"({"state":"draining","holds":3})",
         "draining runner h1: it takes nothing new and still holds 3 case(s) or session(s)"},
        {R"({"state":"draining","holds":"3"})",
         "draining runner h1: it takes nothing new and still holds 0 case(s) or session(s)"},
        {R"({"state":"drained","holds":3})", "drained runner h1: it takes nothing new"},
        {R"({"state":["draining"]})", "drained runner h1: it takes nothing new"},
        {"null", "drained runner h1: it takes nothing new"},
    };
    for (const Case& c : cases) EXPECT_EQ(runner_drain_result_line(parse(c.reply), "h1"), c.line) << c.reply;
}

}  // namespace
}  // namespace wm::output
