// runner drain and monitor run as whole processes against a loopback server:
// the requests in order on the wire, what reaches which stream and the exit
// code.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loopback_run.hpp"
#include "wm/core/json.hpp"

namespace {

using wm::api::testing::RawHttpServer;
using wm::api::testing::RawRequest;
using wm::testing::Outcome;
using wm::testing::run_wendlectl;
using wm::testing::target_of;

TEST(RunnerProcess, DrainFindsTheHostsRunnerThenPostsOnce) {
    RawHttpServer server([](const RawRequest& request) {
        std::string target = target_of(request);
        if (target == "GET /api/v1/hosts/web%201") {
            return RawHttpServer::reply(200, R"({"agents": [{"id": "v", "kind": "vector"},
                                                            {"id": "r/7", "kind": "wendlemarch-agent"}]})");
        }
        if (target == "GET /api/v1/agents/r%2F7") return RawHttpServer::reply(200, R"({"id": "r/7"})");
        if (target == "POST /api/v1/agents/r%2F7/drain") {
            return RawHttpServer::reply(200, R"({"state": "draining", "holds": 2})");
        }
        return RawHttpServer::reply(404, R"({"title": "Not Found"})");
    });
    Outcome r = run_wendlectl(server.url(), {"runner", "drain", "web 1", "--reason", "patching"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "draining runner web 1: it takes nothing new and still holds 2 case(s) or session(s)\n");
    std::vector<RawRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(wm::json::parse(requests[2].body).value(), wm::json::parse(R"({"reason": "patching"})").value());
    EXPECT_EQ(requests[2].values("idempotency-key").size(), 1u);
}

TEST(RunnerProcess, MonitorRunThatFailedSomewherePrintsAllThenExitsThree) {
    RawHttpServer server([](const RawRequest&) {
        return RawHttpServer::reply(200, R"({"items": [{"runner": {"name": "h1"}, "result": "passed"},
                                                       {"runner": {"name": "h2\u001b[2J"}, "result": "failed",
                                                        "message": "timeout"}]})");
    });
    Outcome r = run_wendlectl(server.url(), {"monitor", "run", "login"});
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "RUNNER     RESULT  MS  RUN  MESSAGE\n"
              "h1         passed  -   -    -\n"
              "h2\\x1b[2J  failed  -   -    timeout\n");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(target_of(server.requests()[0]), "POST /api/v1/monitors/login/runs");
    EXPECT_EQ(server.requests()[0].body, "{}");
}

}  // namespace
