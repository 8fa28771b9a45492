// The two revision reads shared by pull, rebase, rollouts and suite runs.

#include <gtest/gtest.h>

#include "fake_api_client.hpp"
#include "tar_fixture.hpp"
#include "wm/api/api_error.hpp"
#include "wm/commands/working_copy.hpp"

namespace wm::commands {
namespace {

using api::testing::FakeApiClient;

TEST(Revisions, LatestRevisionNumber) {
    struct Case {
        const char* reply;
        const char* result;  // the number, or the error
    };
    const Case cases[] = {
        {R"({"revision":42,"created_at":"x"})", "42"},
        {R"({"revision":-3})", "-3"},
        {R"({"revision":9223372036854775807})", "9223372036854775807"},
        {R"({"revision":9223372036854775808})", "no revision in {\"revision\":9223372036854775808}"},
        {R"({"revision":1.5})", "no revision in {\"revision\":1.5}"},
        {R"({"revision":"42"})", "no revision in {\"revision\":\"42\"}"},
        {R"([42])", "no revision in [42]"},
        {"", "no revision in null"},
    };
    for (const Case& c : cases) {
        FakeApiClient client;
        client.reply(200, c.reply);
        auto revision = fetch_latest_revision(client);
        EXPECT_EQ(revision ? std::to_string(*revision) : revision.error().full_text(), c.result) << c.reply;
        ASSERT_EQ(client.requests.size(), 1u);
        EXPECT_EQ(client.requests[0].path, "/api/v1/spec/revisions/latest");
    }

    FakeApiClient refused;
    refused.reply(403, R"({"title":"Forbidden","code":"forbidden"})");
    auto error = fetch_latest_revision(refused);
    ASSERT_FALSE(error);
    EXPECT_NE(error.error().find_payload<api::ApiError>(), nullptr);
}

TEST(Revisions, RevisionTree) {
    FakeApiClient client;
    client.reply(200, wm::testing::gzip(wm::testing::tar_of({{"layers/web.toml", "web"}})));
    client.reply(200, wm::testing::gzip(wm::testing::tar_of({{"../x.toml", "x"}})));
    auto tree = fetch_revision_tree(client, 42);
    ASSERT_TRUE(tree);
    EXPECT_EQ(*tree, (SpecFileMap{{"layers/web.toml", "web"}}));
    EXPECT_EQ(client.requests[0].path, "/api/v1/spec/revisions/42/archive");
    auto bad = fetch_revision_tree(client, -1);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().full_text(), "archive contains an invalid path ../x.toml");
    EXPECT_EQ(client.requests[1].path, "/api/v1/spec/revisions/-1/archive");
}

}  // namespace
}  // namespace wm::commands
