// usage list and usage show: the requests, the views and the exit codes.

#include <gtest/gtest.h>

#include "command_harness.hpp"
#include "wm/commands/usage.hpp"

namespace wm::commands {
namespace {

using testing::CommandHarness;
using testing::Outcome;

constexpr const char* kAgents = R"({"items": [
    {"id": "a1", "host_name": "pc-1", "runner": {"usage": {"last_collection": "2024-05-01T10:00:00.25Z",
                                                          "products": ["office", "zoom"], "error": null}}},
    {"id": "a2", "host_name": "pc-2", "runner": {"usage": null}},
    {"id": "a3", "host_name": "pc-3"},
    7,
    {"id": "a4", "host_name": "pc-4", "runner": {"usage": {}}}], "next_cursor": "more"})";

TEST(UsageList, ListsTheCollectingHostsOnly) {
    CommandHarness h;
    h.api->reply(200, kAgents);
    Outcome r = h.run({"usage", "list"});
    EXPECT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(h.requests().size(), 1u);
    EXPECT_EQ(h.requests()[0].path, "/api/v1/agents?kind=wendlemarch-agent");
    EXPECT_EQ(r.out,
              "HOST  COLLECTED                PRODUCTS     ERROR\n"
              "pc-1  2024-05-01T10:00:00.25Z  office,zoom  -\n"
              "pc-4  -                        -            -\n"
              "hosts collecting: 2\n");

    h.api->reply(200, kAgents);
    r = h.run({"usage", "list", "-o", "json"});
    Json printed = json::parse(r.out).value();
    ASSERT_TRUE(printed.is_array());
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0]["id"], "a1");
    EXPECT_EQ(printed[1]["id"], "a4");
}

TEST(UsageList, ACollectionErrorEndsWithThreeAfterTheTable) {
    struct Case {
        const char* error;  // JSON text of runner.usage.error, or null for no member
        int code;
    };
    const Case cases[] = {{"\"disk full\"", 3}, {"false", 3}, {"\"\"", 3}, {"0", 3}, {"null", 0}, {nullptr, 0}};
    for (const Case& c : cases) {
        std::string usage = c.error ? std::string(R"({"error": )") + c.error + "}" : "{}";
        CommandHarness h;
        h.api->reply(200, R"({"items": [{"host_name": "ok", "runner": {"usage": {}}},
                                         {"host_name": "bad", "runner": {"usage": )" + usage + R"(}},
                                         {"host_name": "off", "runner": {"usage": null, "error": "x"}}]})");
        Outcome r = h.run({"usage", "list"});
        EXPECT_EQ(r.code, c.code) << usage;
        EXPECT_NE(r.out.find("hosts collecting: 2\n"), std::string::npos) << usage;
    }
}

TEST(UsageList, NoAgents) {
    CommandHarness h;
    h.api->reply(200, "{}").reply(200, R"({"items": []})");
    EXPECT_EQ(h.run({"usage", "list"}).out, "HOST  COLLECTED  PRODUCTS  ERROR\nhosts collecting: 0\n");
    EXPECT_EQ(h.run({"usage", "list", "-o", "json"}).out, "[]\n");
}

TEST(UsageShow, ComposesTheAgentAndItsConfiguration) {
    CommandHarness h;
    h.api->reply(200, R"({"id": "ag/1", "host_name": "pc-1",
                          "runner": {"usage": {"last_collection": "2024-05-01T10:00:00Z", "products": ["office"],
                                               "error": null}}})");
    Json config = json::parse(R"({"usage": {"object": "process", "interval": "1h", "port": 8125, "unmapped": false,
        "products": [{"name": "office", "match": ["winword.exe", "excel.exe"]}, {"name": "zoom"}],
        "web": {"domains": ["a.example", "b.example"]}}, "other": 1})").value();
    Json reply = Json::object();
    reply["content"] = json::to_compact(config);
    h.api->reply(200, json::to_compact(reply));
    Outcome r = h.run({"usage", "show", "pc 1"});
    EXPECT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(h.requests().size(), 2u);
    EXPECT_EQ(h.requests()[0].path, "/api/v1/agents/pc%201");
    EXPECT_EQ(h.requests()[1].path, "/api/v1/agents/ag%2F1/config");
    EXPECT_EQ(r.out,
              "host:          pc-1\n"
              "object:        process\n"
              "interval:      1h\n"
              "port:          8125\n"
              "unmapped:      no\n"
              "collected:     2024-05-01T10:00:00Z\n"
              "products seen: office\n"
              "error:         -\n"
              "\nproducts:\n"
              "  office winword.exe, excel.exe\n"
              "  zoom \n"
              "\nweb domains (nothing else is recorded):\n"
              "  a.example, b.example\n");
}

TEST(UsageShow, ConfigurationWithoutUsage) {
    struct Case {
        const char* config;
        const char* out;
    };
    const Case cases[] = {
        {R"({"content": "not json"})", "pc-1 collects no usage\n"},
        {R"({"content": "{\"other\": 1}"})", "pc-1 collects no usage\n"},
        {R"({"content": 5})", "pc-1 collects no usage\n"},
        {R"({})", "pc-1 collects no usage\n"},
        {R"({"content": "{\"usage\": {\"web\": {\"domains\": []}}}"})",
         "host:          pc-1\nobject:        -\ninterval:      -\nport:          -\nunmapped:      -\n"
         "collected:     -\nproducts seen: -\nerror:         -\n\nno web domains: no browser is observed\n"},
    };
    for (const Case& c : cases) {
        CommandHarness h;
        h.api->reply(200, R"({"id": "a1", "host_name": "pc-1"})").reply(200, c.config);
        Outcome r = h.run({"usage", "show", "pc-1"});
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, c.out) << c.config;
    }
}

TEST(UsageShow, JsonAndFailures) {
    CommandHarness h;
    h.api->reply(200, R"({"id": "a1", "host_name": "pc-1", "runner": {"usage": {"error": "x"}}})");
    h.api->reply(200, R"({"content": "{\"usage\": {\"port\": 1}}"})");
    EXPECT_EQ(json::parse(h.run({"usage", "show", "pc-1", "-o", "json"}).out).value(),
              json::parse(R"({"collects": {"port": 1}, "health": {"error": "x"}, "host": "pc-1"})").value());

    // A record without a usable id ends the command instead of asking for "/api/v1/agents//config".
    for (const char* record : {R"("odd")", R"({"host_name": "pc-1"})", R"({"id": ""})", R"({"id": 5})"}) {
        CommandHarness odd;
        odd.api->reply(200, record);
        Outcome r = odd.run({"usage", "show", "x", "-o", "json"});
        EXPECT_EQ(r.code, 1) << record;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "error: the server's agent record for x has no id\n");
        EXPECT_EQ(odd.requests().size(), 1u);
    }
    h.api->reply(200, R"({"id": "a1"})").reply(200, "{}");
    EXPECT_EQ(json::parse(h.run({"usage", "show", "x", "-o", "json"}).out).value(),
              json::parse(R"({"collects": null, "health": null, "host": null})").value());

    Outcome r;

    CommandHarness missing;
    missing.api->reply(404, R"({"title": "Not Found", "detail": "no agent nope"})");
    r = missing.run({"usage", "show", "nope"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(missing.requests().size(), 1u);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "error: 404 no agent nope\n");

    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"usage"}, {"usage", "show"}, {"usage", "forget"}}) {
        CommandHarness parser;
        EXPECT_EQ(parser.run(args).code, 2);
        EXPECT_TRUE(parser.requests().empty());
    }
}

}  // namespace
}  // namespace wm::commands
