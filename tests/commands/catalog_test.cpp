#include <gtest/gtest.h>

#include "command_harness.hpp"
#include "wm/commands/catalog.hpp"
#include "wm/core/json.hpp"
#include "wm/output/catalog_printers.hpp"

namespace wm::commands {
namespace {

std::vector<std::string> paths(const testing::CommandHarness& h) {
    std::vector<std::string> out;
    for (const auto& r : h.requests()) out.push_back(r.path);
    return out;
}

TEST(CatalogVersion, TheNewestBundleOfTheKind) {
    struct Case {
        const char* reply;
        std::optional<std::string> version;
    };
    const Case cases[] = {
        {R"({"items":[{"agent_kind":"telegraf","version":"1.29.9"},{"agent_kind":"telegraf","version":"v1.30.0"},
                      {"agent_kind":"telegraf","version":"1.30"},{"agent_kind":"vector","version":"9.0"}]})",
         "v1.30.0"},
        {R"({"items":[{"agent_kind":"telegraf","version":"v2.0.0"},{"agent_kind":"telegraf","version":"2.0.0"}]})",
         "2.0.0"},
        {R"({"items":[{"agent_kind":"telegraf","version":"2.0.0"},{"agent_kind":"telegraf","version":"v2.0.0"}]})",
         "v2.0.0"},
        {R"({"items":[{"agent_kind":"telegraf","version":3},{"agent_kind":"telegraf"},{"version":"1.0"}]})",
         std::nullopt},
        {R"({"items":[{"agent_kind":"vector","version":"0.38"}]})", std::nullopt},
        {R"({"items":{"agent_kind":"telegraf","version":"1.0"}})", std::nullopt},
        {R"({})", std::nullopt},
        {R"([])", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(newest_bundle_version(json::parse(c.reply).value(), AgentKind::Telegraf), c.version) << c.reply;
    }
}

TEST(CatalogCommand, ShowAsksForThePluginOfTheNewestBundle) {
    testing::CommandHarness h;
    h.api->reply(200, R"({"items":[{"agent_kind":"telegraf","version":"1.29.9"},
                                    {"agent_kind":"telegraf","version":"v1.30.0"},
                                    {"agent_kind":"telegraf","version":"1.30"}]})")
        .reply(200, R"({"section":"inputs","plugin":"cpu"})");
    testing::Outcome r = h.run({"catalog", "show", "telegraf", "inputs.cpu"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(paths(h), (std::vector<std::string>{"/api/v1/catalog/bundles",
                                                  "/api/v1/catalog/telegraf/v1.30.0/plugins/inputs/cpu"}));
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "plugin:      inputs.cpu (telegraf v1.30.0)");
}

TEST(CatalogCommand, PathsOfShowAndSearch) {
    testing::CommandHarness h;
    h.api->reply(200, "{}").reply(200, "{}").reply(200, "{}");
    EXPECT_EQ(h.run({"catalog", "show", "vector", "a.b.c", "--version", "1.30 beta"}).code, 0);
    EXPECT_EQ(h.run({"catalog", "search", "disk io", "--version", "1.30 beta"}).code, 0);
    EXPECT_EQ(h.run({"catalog", "search", "", "--kind", "otelcol", "--version", "0.1/x"}).code, 0);
    EXPECT_EQ(paths(h), (std::vector<std::string>{"/api/v1/catalog/vector/1.30%20beta/plugins/a/b.c",
                                                  "/api/v1/catalog/telegraf/1.30%20beta/plugins?q=disk+io",
                                                  "/api/v1/catalog/otelcol/0.1%2Fx/plugins?q="}));
}

TEST(CatalogCommand, LocalMistakesSendNothing) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"catalog", "show", "telegraf", "cpu"}, "error: expected SECTION.PLUGIN, e.g. inputs.cpu\n"},
        {{"catalog", "show", "telegraf", "inputs."}, "error: \"\" is not a valid plugin\n"},
        {{"catalog", "show", "telegraf", "..cpu"}, "error: \"\" is not a valid section\n"},
        {{"catalog", "show", "telegraf", "inputs.cpu", "--version", ".."}, "error: \"..\" is not a valid version\n"},
    };
    for (const auto& [words, message] : cases) {
        testing::CommandHarness h;
        testing::Outcome r = h.run(words);
        EXPECT_EQ(r.err, message);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(h.requests().empty());
    }
    testing::CommandHarness h;
    testing::Outcome r = h.run({"catalog", "show", "nginx", "inputs.cpu"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("nginx"), std::string::npos) << r.err;
}

TEST(CatalogCommand, NoBundleOfTheKind) {
    testing::CommandHarness h;
    h.api->reply(200, R"({"items":[{"agent_kind":"vector","version":"0.38"}]})");
    testing::Outcome r = h.run({"catalog", "search", "cpu"});
    EXPECT_EQ(r.err, "error: no catalog bundle for telegraf\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(h.requests().size(), 1u);
}

TEST(CatalogCommand, JsonFormPrintsTheReplyAlone) {
    testing::CommandHarness h;
    h.api->reply(200, R"({"plugin":"cpu"})").reply(200, R"({"total":0})");
    EXPECT_EQ(h.run({"catalog", "show", "telegraf", "inputs.cpu", "--version", "1.30.0", "-o", "json"}).out,
              "{\n  \"plugin\": \"cpu\"\n}\n");
    EXPECT_EQ(h.run({"-o", "json", "catalog", "search", "x", "--version", "1.30.0"}).out, "{\n  \"total\": 0\n}\n");
}

TEST(CatalogCommand, ARefusedRequestIsTheServersError) {
    testing::CommandHarness h;
    h.api->reply(422, R"({"code":"bad_version","title":"Unprocessable","detail":"no catalog 9.9"})");
    testing::Outcome r = h.run({"catalog", "show", "telegraf", "inputs.cpu", "--version", "9.9"});
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find("no catalog 9.9"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST(CatalogPrinters, SearchTable) {
    const Json reply = json::parse(R"({"items":[
        {"section":"inputs","plugin":"cpu","category":"system","since":"0.1","deprecated":false,"description":"CPU"},
        {"section":"inputs","plugin":"disk\u001b[2J","deprecated":true}]})")
                           .value();
    EXPECT_EQ(output::catalog_list_text(reply),
              "SECTION  PLUGIN       CATEGORY  SINCE  DEPRECATED  DESCRIPTION\n"
              "inputs   cpu          system    0.1    no          CPU\n"
              "inputs   disk\\x1b[2J  -         -      yes         -\n");
    EXPECT_EQ(output::catalog_list_text(Json::object()), "SECTION  PLUGIN  CATEGORY  SINCE  DEPRECATED  DESCRIPTION\n");
}

TEST(CatalogPrinters, DetailView) {
    const Json plugin = json::parse(R"({
        "section":"inputs","plugin":"cpu","category":"system","description":"CPU usage","since":"0.1",
        "deprecated":false,
        "schema":{"properties":{"ignored":{"type":"string"}}},
        "ui_schema":{
            "required":["percpu"],
            "properties":{
                "totalcpu":{"type":"boolean","default":true,"description":"Total\nsecond line"},
                "percpu":{"type":"boolean","x-wm-help":"Per CPU"},
                "secret":{"type":"string","x-wm-hidden":true}},
            "x-wm-presets":[{"title":"Basic","description":"Just totals"},{"description":7}]},
        "sample":"[[inputs.cpu]]\n  percpu = true"})")
                           .value();
    EXPECT_EQ(output::catalog_plugin_detail_text(plugin, AgentKind::Telegraf, "1.30.0"),
              "plugin:      inputs.cpu (telegraf 1.30.0)\n"
              "category:    system\n"
              "description: CPU usage\n"
              "since:       0.1\n"
              "deprecated:  no\n"
              "\n"
              "options:\n"
              "  OPTION    TYPE     REQUIRED  DEFAULT  DESCRIPTION\n"
              "  percpu    boolean  yes       -        Per CPU\n"
              "  totalcpu  boolean  -         true     Total\n"
              "\n"
              "presets:\n"
              "  - Basic: Just totals\n"
              "  - : \n"
              "\n"
              "sample:\n"
              "[[inputs.cpu]]\n"
              "  percpu = true\n");
}

TEST(CatalogPrinters, DetailSectionsOnlyWhenPresent) {
    // A ui_schema object without properties hides the schema's; an empty
    // preset list and an empty sample print nothing; a sample's own final
    // newline is kept single.
    const Json plugin = json::parse(R"({"section":"outputs","plugin":"file",
        "schema":{"properties":{"files":{"type":"array"}}},"ui_schema":{"x-wm-presets":[]},
        "sample":"[[outputs.file]]\n"})")
                           .value();
    EXPECT_EQ(output::catalog_plugin_detail_text(plugin, AgentKind::Telegraf, "1.30.0"),
              "plugin:      outputs.file (telegraf 1.30.0)\n"
              "category:    -\n"
              "description: -\n"
              "since:       -\n"
              "deprecated:  -\n"
              "\n"
              "sample:\n"
              "[[outputs.file]]\n");
    // Without a ui_schema object the schema is used.
    const Json fallback = json::parse(R"({"ui_schema":"x","schema":{"properties":{"files":{"type":"array"}}}})").value();
    EXPECT_NE(output::catalog_plugin_detail_text(fallback, AgentKind::Vector, "v").find("\n  files   array  -"),
              std::string::npos);
}

}  // namespace
}  // namespace wm::commands
