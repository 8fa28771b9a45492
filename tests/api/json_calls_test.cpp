#include <gtest/gtest.h>

#include "error_text.hpp"
#include "fake_api_client.hpp"
#include "wm/api/api_error.hpp"
#include "wm/api/json_calls.hpp"
#include "wm/core/json.hpp"

namespace wm::api {
namespace {

using testing::FakeApiClient;
using testing::header_of;

ApiResponse answer(std::uint16_t status, std::string body) {
    ApiResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

TEST(ApiError, FromResponseAndText) {
    struct Case {
        std::uint16_t status;
        std::string body;
        std::string text;
    };
    const std::vector<Case> cases = {
        {409, R"({"code":"conflict","title":"Conflict","detail":"the name is taken"})",
         "409 the name is taken (conflict)"},
        {404, "", "404 HTTP 404"},
        {502, "bad gateway", "502 bad gateway"},
        {400, R"({"title":"Bad","detail":5})", "400 Bad"},
        {422, R"({"title":"Invalid spec","diagnostics":"oops"})", "422 Invalid spec"},
        {500, R"("just a string")", "500 just a string"},
        {500, R"([1,2])", "500 HTTP 500"},
        {503, "  {\"code\":7}  ", "503 HTTP 503"},
        {500, "\xff\xfe oops", "500 \xEF\xBF\xBD\xEF\xBF\xBD oops"},
    };
    for (const auto& c : cases) {
        auto e = ApiError::from_response(answer(c.status, c.body));
        EXPECT_EQ(format_api_error(e), c.text) << c.body;
        EXPECT_EQ(e.http_status(), c.status);
    }
    auto empty = ApiError::from_response(answer(404, ""));
    EXPECT_EQ(empty.body(), Json(""));
    EXPECT_FALSE(empty.detail());
}

TEST(ApiError, DiagnosticsAreReadStrictly) {
    const std::string good = R"({"level":"spec","severity":"error","code":"a.b","message":"m"})";
    auto ok = ApiError::from_response(answer(422, R"({"title":"T","diagnostics":[)" + good + "," + good + "]}"));
    EXPECT_EQ(ok.diagnostics().size(), 2u);
    auto bad = ApiError::from_response(answer(422, R"({"title":"T","diagnostics":[)" + good + ",5]}"));
    EXPECT_TRUE(bad.diagnostics().empty());
}

TEST(ApiError, TravelsInTheChainAndChoosesTheExitCode) {
    FakeApiClient client;
    client.reply(409, R"({"code":"conflict","title":"Conflict"})");
    FakeInterrupt interrupt;
    try {
        api_get_json(client, "/api/v1/x", interrupt);
        FAIL();
    } catch (const Error& e) {
        Error wrapped = e.wrap("creating team");
        const ApiError* api = find_api_error(wrapped);
        ASSERT_NE(api, nullptr);
        EXPECT_EQ(api->status(), 409);
        EXPECT_EQ(api->body()["code"], "conflict");
        EXPECT_EQ(exit_code_of_error(wrapped), 3);
        EXPECT_EQ(e.full_text(), "409 Conflict (conflict)");
    }
}

TEST(JsonCalls, SuccessBodies) {
    struct Case {
        std::uint16_t status;
        std::string body;
        Json value;
    };
    const std::vector<Case> cases = {
        {204, "", Json()},
        {200, "ok", Json("ok")},
        {200, " {\"a\":1}\n", Json{{"a", 1}}},
        {200, "{\"a\":1} x", Json("{\"a\":1} x")},
        {200, "null", Json()},
    };
    for (const auto& c : cases) {
        FakeApiClient client;
        client.reply(c.status, c.body);
        FakeInterrupt interrupt;
        EXPECT_EQ(api_get_json(client, "/p", interrupt), c.value) << c.body;
    }
}

TEST(JsonCalls, OptionalGet) {
    FakeInterrupt interrupt;
    {
        FakeApiClient client;
        client.reply(404);
        EXPECT_FALSE(api_get_json_optional(client, "/p", interrupt));
    }
    {
        FakeApiClient client;
        client.reply(200, "null");
        auto v = api_get_json_optional(client, "/p", interrupt);
        ASSERT_TRUE(v);
        EXPECT_TRUE(v->is_null());
    }
    {
        FakeApiClient client;
        client.reply(403);
        try {
            api_get_json_optional(client, "/p", interrupt);
            FAIL();
        } catch (const Error& e) {
            ASSERT_NE(find_api_error(e), nullptr);
            EXPECT_EQ(find_api_error(e)->status(), 403);
        }
    }
    {
        FakeApiClient client;
        client.fail("a").fail("b").fail("connection refused");
        EXPECT_THROW(api_get_json_optional(client, "/p", interrupt), Error);
    }
}

TEST(JsonCalls, MethodsAndBodies) {
    FakeApiClient client;
    client.reply(200, "{}").reply(200, "{}").reply(200, "{}").reply(204, "").reply(200, "raw\xff");
    FakeInterrupt interrupt;
    Json body = {{"b", 2}, {"a", "x"}};
    api_post_json(client, "/post", body, interrupt);
    api_put_json(client, "/put", body, interrupt);
    api_patch_json(client, "/patch", body, interrupt);
    EXPECT_TRUE(api_delete(client, "/delete", interrupt).is_null());
    EXPECT_EQ(api_get_bytes(client, "/bytes", interrupt), "raw\xff");

    const std::vector<ApiMethod> methods = {ApiMethod::POST, ApiMethod::PUT, ApiMethod::PATCH, ApiMethod::DELETE,
                                            ApiMethod::GET};
    ASSERT_EQ(client.requests.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(client.requests[i].method, methods[i]);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(client.requests[i].body, R"({"a":"x","b":2})");
        EXPECT_EQ(header_of(client.requests[i], "content-type"), "application/json");
    }
    EXPECT_TRUE(header_of(client.requests[0], "idempotency-key"));
    EXPECT_FALSE(client.requests[3].body);
}

TEST(ListAll, FollowsCursorsAndKeepsLastPage) {
    FakeApiClient client;
    client.reply(200, R"({"items":[1,2],"next_cursor":"a+b/c=","total":1})")
        .reply(200, R"({"items":[3],"next_cursor":""})")
        .reply(200, R"({"items":[4,5],"next_cursor":null,"total":3})");
    FakeInterrupt interrupt;
    Json all = api_list_all(client, "/api/v1/agents?kind=vector", interrupt);
    EXPECT_EQ(all, Json::parse(R"({"items":[1,2,3,4,5],"next_cursor":null,"total":3})"));
    ASSERT_EQ(client.requests.size(), 3u);
    EXPECT_EQ(client.requests[0].path, "/api/v1/agents?kind=vector&limit=1000");
    EXPECT_EQ(client.requests[1].path, "/api/v1/agents?kind=vector&limit=1000&cursor=a%2Bb%2Fc%3D");
    EXPECT_EQ(client.requests[2].path, "/api/v1/agents?kind=vector&limit=1000&cursor=");
}

TEST(ListAll, OddPages) {
    FakeInterrupt interrupt;
    {
        FakeApiClient client;
        client.reply(200, R"({"items":{"x":1},"next_cursor":5})");
        EXPECT_EQ(api_list_all(client, "/api/v1/agents", interrupt),
                  Json::parse(R"({"items":[],"next_cursor":null})"));
        EXPECT_EQ(client.requests[0].path, "/api/v1/agents?limit=1000");
    }
    {
        FakeApiClient client;
        client.reply(200, R"({"items":[1],"next_cursor":"n"})").reply(500, R"({"title":"boom"})");
        try {
            api_list_all(client, "/l", interrupt);
            FAIL();
        } catch (const Error& e) {
            EXPECT_EQ(e.full_text(), "500 boom");
        }
    }
}

TEST(ListAll, APageThatIsNotAnObjectEndsTheListing) {
    // What a proxy, a sign-in page or a cut connection hands back with 200.
    const std::string deep = std::string(600, '[') + std::string(600, ']');
    const std::vector<std::string> bodies = {"<html>sign in</html>", R"({"items":[1],"next)", "", "[1,2]", deep,
                                             R"("items")"};
    for (const std::string& body : bodies) {
        FakeApiClient client;
        client.reply(200, R"({"items":[1,2],"next_cursor":"p2"})").reply(200, body);
        FakeInterrupt interrupt;
        EXPECT_EQ(testing::error_text([&] { api_list_all(client, "/api/v1/hosts?sort=name", interrupt); }),
                  "page 2 of /api/v1/hosts is not a JSON object")
            << body;
    }
    FakeApiClient first;
    first.reply(200, "null");
    FakeInterrupt interrupt;
    EXPECT_EQ(testing::error_text([&] { api_list_all(first, "/api/v1/agents", interrupt); }),
              "page 1 of /api/v1/agents is not a JSON object");
}

TEST(ListAll, ARepeatedCursorEndsTheListing) {
    FakeApiClient client;
    client.reply(200, R"({"items":[1],"next_cursor":"a"})")
        .reply(200, R"({"items":[2],"next_cursor":"b"})")
        .reply(200, R"({"items":[3],"next_cursor":"a"})");
    FakeInterrupt interrupt;
    EXPECT_EQ(testing::error_text([&] { api_list_all(client, "/api/v1/agents", interrupt); }),
              "the server repeated page cursor \"a\"");
    EXPECT_EQ(client.requests.size(), 3u);
}

}  // namespace
}  // namespace wm::api
