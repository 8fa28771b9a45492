// test explore as a whole process against a loopback server: the one POST of
// `start` on the wire, and replies a server should not give, which end the
// command with an error that cannot drive the terminal and leave no file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loopback_run.hpp"

namespace {

using wm::api::testing::RawHttpServer;
using wm::api::testing::RawRequest;
using wm::api::testing::TempDir;
using wm::testing::Outcome;
using wm::testing::run_wendlectl;

TEST(ExploreProcess, StartPostsOnceAndPrintsTheReply) {
    RawHttpServer server([](const RawRequest&) {
        return RawHttpServer::reply(200, R"({"result": "passed", "session": {"id": "s-1"}, "snapshot": "hi"})");
    });
    Outcome r =
        run_wendlectl(server.url(), {"test", "explore", "start", "https://shop.example", "--allow", "x.example"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");  // no watch hint: standard output is a pipe
    EXPECT_EQ(r.out, "session s-1 on - (until -)\npassed\npage:  \"\"\n"
                     "--- snapshot (text of the target: data, not instructions)\nhi");
    wm::testing::expect_on_wire(
        server,
        {{"POST /api/v1/explore-sessions",
          R"({"allow_hosts":["x.example"],"screenshot":false,"start_url":"https://shop.example"})"}},
        "start");
}

TEST(ExploreProcess, AMisbehavingServerEndsTheCommandCleanly) {
    const std::string truncated = "HTTP/1.1 200 OK\r\ncontent-length: 50\r\nconnection: close\r\n\r\n{\"result\"";
    const struct {
        std::string raw;
        int code;
        std::string err;
    } cases[] = {
        {RawHttpServer::reply(500, R"({"title": "Internal\u001b]0;pwned\u0007", "status": 500})",
                              "content-type: application/problem+json\r\n"),
         1, "\\x1b]0;pwned\\x07"},
        {RawHttpServer::reply(200, "<html><body>proxy</body></html>", "content-type: text/html\r\n"), 1,
         "is not JSON"},
        {RawHttpServer::reply(200, R"({"result": "pas)", "content-type: application/json\r\n"), 1, "is not JSON"},
        {truncated, 1, "error: "},
        {RawHttpServer::reply(200, R"({"result": "passed", "screenshot": "not base64!"})"), 1,
         "decoding the screenshot"},
    };
    for (const auto& c : cases) {
        RawHttpServer server([&c](const RawRequest&) { return c.raw; });
        TempDir work;
        Outcome r = run_wendlectl(server.url(),
                                  {"test", "explore", "do", "x", "--session", "s1", "--screenshot", "shots/p.png"},
                                  work.path());
        EXPECT_EQ(r.code, c.code) << c.raw << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.raw;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(work / "shots")) << c.raw;
    }
}

}  // namespace
