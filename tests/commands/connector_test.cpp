// connector: the lookup of a name, the requests of each subcommand and what
// they print.

#include <gtest/gtest.h>

#include "command_harness.hpp"
#include "wm/core/json.hpp"

namespace wm::commands {
namespace {

using api::ApiMethod;
using testing::CommandHarness;
using testing::Outcome;

TEST(ConnectorCommand, AnIdCostsNoLookupAndANameIsLookedUpOnce) {
    CommandHarness h;
    h.api->reply(200, R"({"name": "prod/obs", "id": "c 1"})");
    EXPECT_EQ(h.run({"connector", "show", "c 1"}).code, 0);
    ASSERT_EQ(h.requests().size(), 1u);
    EXPECT_EQ(h.requests()[0].path, "/api/v1/connectors/c%201");

    CommandHarness named;
    named.api->reply(200, R"({"items": [{"name": "dev/obs", "id": "c0"}, {"name": "prod/obs", "id": "c/1"}],
                               "next_cursor": "more"})")
        .reply(200, R"({"name": "prod/obs", "id": "c/1"})");
    Outcome r = named.run({"connector", "show", "prod/obs"});
    EXPECT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(named.requests().size(), 2u);
    EXPECT_EQ(named.requests()[0].path, "/api/v1/connectors");
    EXPECT_EQ(named.requests()[1].path, "/api/v1/connectors/c%2F1");
    EXPECT_TRUE(r.out.starts_with("name:      prod/obs\nid:        c/1\n")) << r.out;
}

TEST(ConnectorCommand, TheFirstRowOfTheNameDecides) {
    struct Case {
        const char* items;
        std::string reference;
    };
    const Case cases[] = {
        {R"([{"name": "prod/obs", "id": 7}, {"name": "prod/obs", "id": "c2"}])", "prod/obs"},
        {R"([{"name": "prod/obs", "id": "c1"}])", "Prod/obs"},
        {R"([{"name": "prod/obs"}])", "prod/obs"},
        {R"("prod/obs")", "prod/obs"},
        {R"([])", "prod/obs"},
    };
    for (const Case& c : cases) {
        for (const char* command : {"show", "forget"}) {
            CommandHarness h;
            h.api->reply(200, std::string(R"({"items": )") + c.items + "}");
            Outcome r = h.run({"connector", command, c.reference});
            EXPECT_EQ(r.code, 2) << c.items;
            EXPECT_EQ(r.err, "error: no connector " + c.reference + "\n");
            EXPECT_EQ(h.requests().size(), 1u) << c.items;
        }
    }
    // A row of that name whose id would name another resource.
    CommandHarness h;
    h.api->reply(200, R"({"items": [{"name": "prod/obs", "id": ".."}]})");
    Outcome r = h.run({"connector", "forget", "prod/obs"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "error: the server's connector id \"..\" cannot name a resource\n");
    EXPECT_EQ(h.requests().size(), 1u);
}

TEST(ConnectorCommand, ForgetConfirmsWithTheReferenceAsTyped) {
    for (const char* output : {"table", "json"}) {
        CommandHarness h;
        h.api->reply(200, R"({"items": [{"name": "prod/obs", "id": "id1"}]})").reply(200, R"({"forgotten": false})");
        Outcome r = h.run({"-o", output, "connector", "forget", "prod/obs"});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, std::string(output) == "json" ? "{\n  \"ok\": true\n}\n" : "forgot prod/obs\n");
        ASSERT_EQ(h.requests().size(), 2u);
        EXPECT_EQ(h.requests()[1].method, ApiMethod::DELETE);
        EXPECT_EQ(h.requests()[1].path, "/api/v1/connectors/id1");
    }
    for (const char* bad : {"", ".."}) {
        CommandHarness h;
        EXPECT_EQ(h.run({"connector", "forget", bad}).code, 2);
        EXPECT_TRUE(h.requests().empty());
    }
}

TEST(ConnectorCommand, ListingsSendOneBareGet) {
    for (const char* sub : {"list", "workloads"}) {
        CommandHarness h;
        h.api->reply(200, R"({"items": [], "next_cursor": "more"})");
        Outcome r = h.run({"connector", sub});
        EXPECT_EQ(r.code, 0) << r.err;
        ASSERT_EQ(h.requests().size(), 1u);
        EXPECT_EQ(h.requests()[0].path, std::string(sub) == "list" ? "/api/v1/connectors" : "/api/v1/workloads");
    }
}

}  // namespace
}  // namespace wm::commands
