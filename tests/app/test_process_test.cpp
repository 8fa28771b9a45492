// test try as a whole process in a working copy against a loopback server:
// the one request on the wire, the result files, what reaches which stream
// and the exit code of a run that did not pass.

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

TEST(TestProcess, TryInAWorkingCopyWritesResultsThenExitsThreeForAFailedRun) {
    TempDir dir;
    dir.write("wc/.wendlemarch/base.json", R"({"revision": 1})");
    dir.write("wc/tests/check.toml", R"(apiVersion = "v1"
kind = "Test"

[metadata]
name = "check"
owner = "qa"

[spec]
timeout = "1m"
script = "x"

[spec.browser]
startUrl = "https://shop.example/"
)");
    RawHttpServer server([](const RawRequest&) {
        return RawHttpServer::reply(200, R"({"test": "check", "result": "failed", "duration_ms": 90,
            "runner": {"name": "r1"}, "steps": [{"result": "failed", "name": "open", "error": "timeout"}],
            "evidence": [{"part": "final.png", "data": "AAE="}]})");
    });
    Outcome r = run_wendlectl(server.url(), {"test", "try", "check.toml", "--out", "res"},
                              wm::testing::Stdout::Captured, dir / "wc" / "tests");
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string res = (dir / "wc" / "tests" / "res").string();
    EXPECT_EQ(r.out, "check: failed in 90 ms on r1\n  01 failed open: timeout\nwrote " + res +
                         "/result.json\nwrote " + res + "/final.png\n");
    EXPECT_EQ(TempDir::read(dir / "wc" / "tests" / "res" / "final.png"), std::string("\0\1", 2));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(target_of(server.requests()[0]), "POST /api/v1/tools/tests/try");
    EXPECT_EQ(wm::json::parse(server.requests()[0].body).value()["path"], "tests/check.toml");
}

}  // namespace
