#include <gtest/gtest.h>

#include "fake_api_client.hpp"
#include "wm/api/api_error.hpp"
#include "wm/api/operations.hpp"
#include "wm/core/json.hpp"

namespace wm::api {
namespace {

using namespace std::chrono_literals;
using testing::FakeApiClient;

struct Waiter {
    FakeApiClient client;
    FakeInterrupt interrupt;
    std::vector<std::string> lines;

    Json wait(const Json& answer) {
        OperationWait w{client, [this](std::string_view line) { lines.emplace_back(line); }, 2s, interrupt};
        return wait_for_operation(w, answer);
    }
};

TEST(WaitForOperation, PrintsChangedProgressAndReturnsFinalRecord) {
    Waiter w;
    w.client.reply(200, R"({"id":"op 1","kind":"merge","state":"running","progress":0.5})")
        .reply(200, R"({"id":"op 1","kind":"merge","state":"running","progress":0.75})")
        .reply(200, R"({"id":"op 1","kind":"merge","state":"failed","error":"x"})");
    Json final = w.wait(Json::parse(R"({"id":"op 1","kind":"merge","state":"running","progress":0.5})"));
    EXPECT_EQ(final["state"], "failed");
    EXPECT_EQ(w.lines, (std::vector<std::string>{"merge running: 50%", "merge running: 75%"}));
    ASSERT_EQ(w.client.requests.size(), 3u);
    EXPECT_EQ(w.client.requests[0].path, "/api/v1/operations/op%201");
    EXPECT_EQ(w.interrupt.sleeps, (std::vector<std::chrono::nanoseconds>{2s, 2s, 2s}));
}

TEST(WaitForOperation, FinalOrMissingId) {
    Waiter w;
    Json done = Json::parse(R"({"id":"1","state":"succeeded"})");
    EXPECT_EQ(w.wait(done), done);
    EXPECT_TRUE(w.client.requests.empty());
    EXPECT_TRUE(w.lines.empty());
    // An empty id would poll the collection of operations, which never ends.
    for (const char* text : {R"({"state":"succeeded"})", R"({"id":5,"ok":true})", R"({"id":"","state":"queued"})"}) {
        try {
            w.wait(Json::parse(text));
            FAIL();
        } catch (const Error& e) {
            EXPECT_EQ(e.full_text(), std::string("no operation id in ") + json::to_compact(Json::parse(text)));
        }
    }
}

TEST(WaitForOperation, PollErrorsAndCtrlCEndTheWait) {
    {
        Waiter w;
        w.client.reply(404, R"({"title":"Not Found"})");
        try {
            w.wait(Json::parse(R"({"id":"x","state":"queued"})"));
            FAIL();
        } catch (const Error& e) {
            ASSERT_NE(find_api_error(e), nullptr);
        }
    }
    // A poll answer that is not JSON has no state to wait for.
    for (const char* body : {"<html>Bad Gateway</html>", R"({"id":"x","state":"succ)"}) {
        Waiter w;
        w.client.reply(200, body);
        try {
            w.wait(Json::parse(R"({"id":"x","state":"queued"})"));
            FAIL() << body;
        } catch (const Error& e) {
            EXPECT_EQ(e.full_text(), "the server's answer to GET /api/v1/operations/x is not JSON");
        }
        EXPECT_EQ(w.client.requests.size(), 1u);
    }
    {
        // JSON that is no operation record ends the wait instead of being polled for ever.
        Waiter w;
        w.client.reply(200, R"(["queued"])");
        try {
            w.wait(Json::parse(R"({"id":"x","state":"queued"})"));
            FAIL();
        } catch (const Error& e) {
            EXPECT_EQ(e.full_text(), "the server's answer for operation \"x\" is not a JSON object");
        }
        EXPECT_EQ(w.client.requests.size(), 1u);
    }
    {
        Waiter w;
        w.interrupt.interrupt_at = 0;
        EXPECT_THROW(w.wait(Json::parse(R"({"id":"x","state":"queued"})")), Error);
        EXPECT_TRUE(w.client.requests.empty());
    }
}

TEST(OperationProgressLine, Forms) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {R"({"state":"running"})", "operation running"},
        {R"({})", "operation "},
        {R"({"kind":"k","state":"s","progress":0.125})", "k s: 12%"},
        {R"({"kind":"k","state":"s","progress":1})", "k s: 100%"},
        {R"({"kind":"k","state":"s","progress":0.005})", "k s: 0%"},
        {R"({"kind":"k","state":"s","progress":"half"})", "k s"},
        {R"({"kind":7,"state":["x"],"progress":0.375})", "operation : 38%"},
    };
    for (const auto& [record, line] : cases) EXPECT_EQ(operation_progress_line(Json::parse(record)), line) << record;
}

TEST(ResolveHostAgent, PicksTheOneAgent) {
    const std::string host = R"({"agents":[{"kind":"telegraf","id":"t"},{"kind":"vector","id":"v"}]})";
    FakeInterrupt interrupt;
    auto run = [&](const std::string& body, std::optional<AgentKind> kind) {
        FakeApiClient client;
        client.reply(200, body);
        return resolve_host_agent(client, "web-1", kind, interrupt);
    };
    EXPECT_EQ(run(host, AgentKind::Vector)["id"], "v");
    struct Case {
        std::string body;
        std::optional<AgentKind> kind;
        std::string message;
    };
    const std::vector<Case> failures = {
        {host, std::nullopt, "host web-1 has several agents; give --kind"},
        {host, AgentKind::Alloy, "host web-1 has no alloy agent"},
        {R"({"name":"web-1"})", std::nullopt, "host web-1 has no agents"},
        {R"({"agents":[{"kind":"vector"},{"kind":"vector"}]})", AgentKind::Vector, "host web-1 has several vector agents"},
    };
    for (const auto& c : failures) {
        try {
            run(c.body, c.kind);
            ADD_FAILURE() << c.message;
        } catch (const Error& e) {
            EXPECT_EQ(e.full_text(), c.message);
            // Only the missing --kind is the user's to mend.
            EXPECT_EQ(e.kind() == ErrorKind::Usage, c.message.ends_with("give --kind")) << c.message;
        }
    }
    FakeApiClient client;
    client.reply(200, R"({"agents":[{"kind":"vector"}]})");
    resolve_host_agent(client, "a/b", std::nullopt, interrupt);
    EXPECT_EQ(client.requests[0].path, "/api/v1/hosts/a%2Fb");
}

}  // namespace
}  // namespace wm::api
