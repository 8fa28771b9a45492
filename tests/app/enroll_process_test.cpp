// agent enroll as a whole process: the request reaches the agent listener
// with the enrollment token alone, the server's address gives the listener's,
// and the file lands where --out says.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loopback_run.hpp"
#include "wm/core/json.hpp"

namespace {

using wm::api::testing::RawHttpServer;
using wm::api::testing::RawRequest;
using wm::api::testing::TempDir;
using wm::testing::Outcome;
using wm::testing::run_wendlectl;
using wm::testing::target_of;

TEST(EnrollProcess, TheListenerGetsTheEnrollmentTokenAndNoApiToken) {
    RawHttpServer listener([](const RawRequest&) {
        return RawHttpServer::reply(200, R"({"token":"t0k","instance_id":"i-1","pending_approval":true})");
    });
    Outcome r = run_wendlectl("https://wm.invalid:8443",
                              {"agent", "enroll", "telegraf", "--token", "wme_x", "--agent-url", listener.url() + "/",
                               "--hostname", "h1"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "TELEGRAF_CONTROLLER_TOKEN=t0k\nWENDLEMARCH_INSTANCE_ID=i-1\n");
    std::vector<RawRequest> requests = listener.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(target_of(requests[0]), "POST /agent/v1/telegraf/enroll");
    EXPECT_EQ(requests[0].values("authorization"), std::vector<std::string>{"Bearer wme_x"});
    EXPECT_TRUE(requests[0].values("idempotency-key").empty());
    auto body = wm::json::parse(requests[0].body);
    ASSERT_TRUE(body) << requests[0].body;
    EXPECT_EQ(body->at("os"), "linux");
    EXPECT_TRUE(body->at("tls_cert").is_null() && body->at("tls_key").is_null());
}

TEST(EnrollProcess, AnUnreachableListenerIsNamedAndNothingIsWritten) {
    TempDir dir;
    const std::string out = (dir / "t.env").string();
    Outcome r = run_wendlectl("HTTP://[0:0::1]:8443/",
                              {"agent", "enroll", "telegraf", "--token", "wme_x", "--hostname", "h1", "--out", out});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("http://[::1]:8444/agent/v1/telegraf/enroll"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("wme_x"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
