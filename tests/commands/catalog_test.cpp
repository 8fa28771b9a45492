#include <gtest/gtest.h>

#include "fake_api_client.hpp"
#include "kept_writer.hpp"
#include "wm/commands/catalog.hpp"
#include "wm/core/json.hpp"
#include "wm/output/catalog_printers.hpp"
#include "wm/output/output_context.hpp"

namespace wm::commands {
namespace {

using api::testing::FakeApiClient;

struct Catalog : ::testing::Test {
    std::shared_ptr<FakeApiClient> api = std::make_shared<FakeApiClient>();
    std::string out;
    output::OutputContext ctx;

    Catalog() {
        ctx.stdout_writer = std::make_unique<testing::KeptWriter>(out);
        ctx.stderr_writer = std::make_unique<output::StringWriter>();
        ctx.api = api;
    }
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (const auto& r : api->requests) out.push_back(r.path);
        return out;
    }
};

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

TEST_F(Catalog, ShowAsksForThePluginOfTheNewestBundle) {
    api->reply(200, R"({"items":[{"agent_kind":"telegraf","version":"1.29.9"},
                                  {"agent_kind":"telegraf","version":"v1.30.0"},
                                  {"agent_kind":"telegraf","version":"1.30"}]})")
        .reply(200, R"({"section":"inputs","plugin":"cpu"})");
    EXPECT_EQ(run_catalog_show({AgentKind::Telegraf, "inputs.cpu", std::nullopt}, ctx), 0);
    EXPECT_EQ(paths(), (std::vector<std::string>{"/api/v1/catalog/bundles",
                                                 "/api/v1/catalog/telegraf/v1.30.0/plugins/inputs/cpu"}));
    EXPECT_EQ(out.substr(0, out.find('\n')), "plugin:      inputs.cpu (telegraf v1.30.0)");
}

TEST_F(Catalog, PathsOfShowAndSearch) {
    api->reply(200, "{}").reply(200, "{}").reply(200, "{}");
    run_catalog_show({AgentKind::Vector, "a.b.c", "1.30 beta"}, ctx);
    run_catalog_search({"disk io", AgentKind::Telegraf, "1.30 beta"}, ctx);
    run_catalog_search({"", AgentKind::Otelcol, "0.1/x"}, ctx);
    EXPECT_EQ(paths(), (std::vector<std::string>{"/api/v1/catalog/vector/1.30%20beta/plugins/a/b.c",
                                                 "/api/v1/catalog/telegraf/1.30%20beta/plugins?q=disk+io",
                                                 "/api/v1/catalog/otelcol/0.1%2Fx/plugins?q="}));
}

TEST_F(Catalog, LocalMistakesSendNothing) {
    struct Case {
        CatalogShow show;
        const char* message;
    };
    const Case cases[] = {
        {{AgentKind::Telegraf, "cpu", std::nullopt}, "expected SECTION.PLUGIN, e.g. inputs.cpu"},
        {{AgentKind::Telegraf, "inputs.", std::nullopt}, "\"\" is not a valid plugin"},
        {{AgentKind::Telegraf, "..cpu", std::nullopt}, "\"\" is not a valid section"},
        {{AgentKind::Telegraf, "inputs.cpu", ".."}, "\"..\" is not a valid version"},
    };
    for (const Case& c : cases) {
        try {
            run_catalog_show(c.show, ctx);
            ADD_FAILURE() << "no error for " << c.show.plugin;
        } catch (const Error& e) {
            EXPECT_EQ(e.full_text(), c.message);
            EXPECT_EQ(exit_code_of_error(e), 2);
        }
    }
    EXPECT_TRUE(api->requests.empty());
}

TEST_F(Catalog, NoBundleOfTheKind) {
    api->reply(200, R"({"items":[{"agent_kind":"vector","version":"0.38"}]})");
    try {
        run_catalog_search({"cpu", AgentKind::Telegraf, std::nullopt}, ctx);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.full_text(), "no catalog bundle for telegraf");
        EXPECT_EQ(exit_code_of_error(e), 1);
    }
    EXPECT_EQ(api->requests.size(), 1u);
}

TEST_F(Catalog, JsonFormPrintsTheReplyAlone) {
    ctx.json = true;
    api->reply(200, R"({"plugin":"cpu"})").reply(200, R"({"total":0})");
    run_catalog_show({AgentKind::Telegraf, "inputs.cpu", "1.30.0"}, ctx);
    run_catalog_search({"x", AgentKind::Telegraf, "1.30.0"}, ctx);
    EXPECT_EQ(out, "{\n  \"plugin\": \"cpu\"\n}\n{\n  \"total\": 0\n}\n");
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
