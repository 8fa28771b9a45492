// suite run as a whole process: Ctrl-C while the server holds a poll ends
// the command at once with 130 and leaves the run going on.

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "loopback_run.hpp"

namespace {

using wm::api::testing::RawHttpServer;
using wm::api::testing::RawRequest;
using wm::testing::Outcome;
using wm::testing::run_wendlectl;
using wm::testing::target_of;

TEST(SuiteRunProcess, CtrlCDuringAHeldPollExits130) {
    RawHttpServer server([](const RawRequest& request) {
        const std::string target = target_of(request);
        if (target == "POST /api/v1/suite-runs") {
            return RawHttpServer::reply(201, R"({"id": "sr-5", "state": "queued", "counts": {"cases": 1}})");
        }
        if (target == "GET /api/v1/suite-runs/sr-5?wait=60s") return std::string();  // held
        return RawHttpServer::reply(404, R"({"title": "Not Found"})");
    });
    wm::api::testing::TempDir dir;
    std::thread ctrl_c;
    const auto begun = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration signalled{};
    Outcome r = run_wendlectl(
        server.url(), {"suite", "run", "smoke", "--junit", "j.xml"}, wm::testing::Stdout::Captured, dir.path(),
        [&](pid_t pid) {
            ctrl_c = std::thread([&, pid] {
                // Once the poll is held: the command watches for Ctrl-C only while it follows.
                for (int i = 0; i < 1000 && server.requests().size() < 2; ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                if (server.requests().size() < 2) return;  // it never polled: the checks below fail
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                signalled = std::chrono::steady_clock::now() - begun;
                ::kill(pid, SIGINT);
            });
        });
    const auto ended = std::chrono::steady_clock::now() - begun;
    ctrl_c.join();
    EXPECT_FALSE(r.signaled);
    EXPECT_EQ(r.code, 130) << r.err;
    EXPECT_EQ(r.err,
              "interrupted; suite run sr-5 goes on:\n"
              "  wendlectl suite run-show sr-5\n"
              "  wendlectl suite cancel sr-5\n");
    EXPECT_EQ(r.out, "");
    EXPECT_LT(ended - signalled, std::chrono::seconds(10));  // the poll asked the server to hold 60 s
    EXPECT_FALSE(std::filesystem::exists(dir / "j.xml"));
}

}  // namespace
