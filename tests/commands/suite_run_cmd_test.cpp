// `suite run`: the body it starts a run with, how it follows the run (polls,
// live table, waiting notes), how it ends (result files, exit codes, timeout,
// Ctrl-C) and the local mistakes that send nothing.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "command_harness.hpp"
#include "raw_http_server.hpp"
#include "temp_dir.hpp"
#include "wm/api/http_client.hpp"
#include "wm/commands/working_copy.hpp"
#include "wm/core/interrupt.hpp"
#include "wm/core/json.hpp"

namespace wm::commands {
namespace {

namespace fs = std::filesystem;
using api::ApiMethod;
using api::testing::RawHttpServer;
using api::testing::RawRequest;
using api::testing::TempDir;
using testing::CommandHarness;
using testing::Outcome;
using Words = std::vector<std::string>;

Json parse(std::string_view text) { return json::parse(text).value(); }

constexpr const char* kQueued = R"({"id": "sr-1", "state": "queued", "counts": {"cases": 3}})";

std::string finished_run(const std::string& result) {
    return R"({"id": "sr-1", "state": "finished", "suite": "smoke", )" + result +
           R"("counts": {"cases": 1, "passed": 1},
              "cases": [{"test": "login", "state": "finished", "result": "passed", "try": 1,
                         "runner": {"name": "r1"}, "duration_ms": 1500}]})";
}

TEST(SuiteRun, StartBodies) {
    struct Case {
        Words args;
        const char* body;
    };
    const Case cases[] = {
        {{"smoke"}, R"({"suite":"smoke"})"},
        {{"--test", "web-*", "--test", "b"}, R"({"tests":["web-*","b"]})"},
        {{"smoke", "--change-set", "CS-7"}, R"({"source":{"change_set":"7"},"suite":"smoke"})"},
        {{"smoke", "--change-set", "CS-CS-7"}, R"({"source":{"change_set":"7"},"suite":"smoke"})"},
        {{"smoke", "--change-set", "7"}, R"({"source":{"change_set":"7"},"suite":"smoke"})"},
        {{"smoke", "--revision", "12"}, R"({"source":{"revision":12},"suite":"smoke"})"},
        {{"smoke", "--param", "a=1", "--param", "a=2", "--param", "b=x=y"},
         R"({"params":{"a":"2","b":"x=y"},"suite":"smoke"})"},
        {{"smoke", "--fail-fast"}, R"({"fail_fast":true,"suite":"smoke"})"},
        {{"smoke", "--no-fail-fast"}, R"({"fail_fast":false,"suite":"smoke"})"},
        {{"smoke", "--runner", "h1", "--ref", "abc123", "--idempotency-key", "k-1", "--queue-timeout", "soon",
          "--env", "staging", "--evidence", "trace", "--retries", "2", "--max-parallel", "4"},
         R"({"environment":"staging","evidence":"trace","idempotency_key":"k-1","max_parallel":4,)"
         R"("queue_timeout":"soon","ref":"abc123","retries":2,"runner":"h1","suite":"smoke"})"},
    };
    for (const Case& c : cases) {
        CommandHarness h;
        h.api->reply(201, kQueued);
        Words words = {"--no-wait", "suite", "run"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        Outcome r = h.run(words);
        EXPECT_EQ(r.code, 0) << c.body << r.err;
        testing::expect_sent(h, {{ApiMethod::POST, "/api/v1/suite-runs", c.body}}, c.body);
    }
}

TEST(SuiteRun, LocalMistakesSendNothing) {
    struct Case {
        Words args;
        std::string err;
    };
    const Case cases[] = {
        {{"smoke", "--param", "x"}, "error: expected KEY=VALUE, got x\n"},
        {{"smoke", "--timeout", "5x", "--param", "a=1"}, "error: --timeout 5x: "},
        {{"smoke", "--timeout", ""}, "error: --timeout : "},
    };
    for (const Case& c : cases) {
        CommandHarness h;
        Words words = {"suite", "run"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        Outcome r = h.run(words);
        EXPECT_EQ(r.code, 2) << c.err;
        EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
        EXPECT_TRUE(h.requests().empty()) << c.err;
    }
}

// --files sends the working copy's changed test files; a base below the head
// is named, since the files replace the head's.
TEST(SuiteRun, WorkingCopyFilesAreOverlaidOnTheHead) {
    TempDir dir;
    WorkingCopy::checkout(dir / "wc", 7, {}).or_throw();
    dir.write("wc/tests/a.toml", "not yet valid");
    const std::pair<const char*, std::string> cases[] = {
        {R"({"revision": 9})",
         "note: the files are overlaid on the head r9; the working copy is at r7 (wendlectl rebase)\n"},
        {R"({"revision": 7})", ""},
    };
    for (const auto& [head, note] : cases) {
        CommandHarness h;
        h.cwd = dir / "wc" / "tests";
        h.api->reply(200, head).reply(201, kQueued);
        Outcome r = h.run({"--no-wait", "suite", "run", "smoke", "--files"});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, note);
        testing::expect_sent(h,
                             {{ApiMethod::GET, "/api/v1/spec/revisions/latest"},
                              {ApiMethod::POST, "/api/v1/suite-runs",
                               R"({"source":{"files":[{"content":"not yet valid","path":"tests/a.toml"}]},)"
                               R"("suite":"smoke"})"}},
                             head);
    }
}

TEST(SuiteRun, NoWaitPrintsTheStartedRunAndItsCommand) {
    CommandHarness h;
    h.api->reply(201, kQueued);
    Outcome r = h.run({"--no-wait", "suite", "run", "smoke"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("sr-1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("queued"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("wendlectl suite run-show sr-1"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(h.requests().size(), 1u);
}

// 200 instead of 201: the key started this run before; it is followed all the same.
TEST(SuiteRun, AnEarlierRunOfTheIdempotencyKeyIsFollowed) {
    CommandHarness h;
    h.api->reply(200, kQueued).reply(200, finished_run(R"("result": "passed",)"));
    Outcome r = h.run({"suite", "run", "smoke", "--idempotency-key", "k"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.err.starts_with("the idempotency key started suite run sr-1 before; following it\n")) << r.err;
    ASSERT_EQ(h.requests().size(), 2u);
    EXPECT_EQ(h.requests()[1].path, "/api/v1/suite-runs/sr-1?wait=60s");
}

// Output to a pipe or a file: long polls, no live table, each waiting note
// once, then the case table, the files written and the summary.
TEST(SuiteRun, FollowedToTheEndWithoutATerminal) {
    const std::string waiting = R"({"id": "sr-1", "state": "running", "counts": {"cases": 3}, "cases": [
        {"test": "a", "state": "queued", "waiting": {"reason": "runners", "message": "all runners busy",
            "runners": [{"runner": {"name": "r1"}, "state": "busy"}]}},
        {"test": "b", "state": "queued", "waiting": {"reason": "runners", "message": "all runners busy",
            "runners": [{"runner": {"name": "r1"}, "state": "busy"}]}},
        {"test": "c", "state": "queued", "waiting": {"reason": "runners", "message": "all runners busy",
            "runners": [{"runner": {"name": "r1"}, "state": "busy"}]}}]})";
    TempDir dir;
    CommandHarness h;
    h.cwd = dir.path();
    h.api->reply(201, waiting).reply(200, waiting).reply(200, finished_run(R"("result": "failed",)"))
        .reply(200, "<junit/>");
    Outcome r = h.run({"suite", "run", "smoke", "--junit", "out/junit.xml"});
    EXPECT_EQ(r.code, 4) << r.err;
    EXPECT_EQ(r.err, "3 cases all runners busy\n");
    testing::expect_sent(h,
                         {{ApiMethod::POST, "/api/v1/suite-runs", R"({"suite":"smoke"})"},
                          {ApiMethod::GET, "/api/v1/suite-runs/sr-1?wait=60s"},
                          {ApiMethod::GET, "/api/v1/suite-runs/sr-1?wait=60s"},
                          {ApiMethod::GET, "/api/v1/suite-runs/sr-1/junit"}},
                         "followed");
    EXPECT_EQ(TempDir::read(dir / "out/junit.xml"), "<junit/>");
    EXPECT_TRUE(r.out.starts_with("TEST ")) << r.out;
    EXPECT_NE(r.out.find("login"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("wrote " + (dir / "out/junit.xml").string() + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("failed suite run sr-1"), std::string::npos) << r.out;
}

TEST(SuiteRun, ExitCodesFollowTheResult) {
    const std::pair<std::string, int> cases[] = {
        {R"("result": "passed",)", 0}, {R"("result": "failed",)", 4},  {R"("result": "error",)", 5},
        {R"("result": "cancelled",)", 6}, {"", 7}, {R"("result": null,)", 7},
    };
    for (const auto& [result, code] : cases) {
        CommandHarness h;
        h.api->reply(201, finished_run(result));
        Outcome r = h.run({"suite", "run", "smoke"});
        EXPECT_EQ(r.code, code) << result << r.err;
        EXPECT_EQ(h.requests().size(), 1u) << result;  // finished at the start: no poll
    }
}

// Under a terminal: short polls, the run's page, the header once, a line per
// retried try and a row per finished case; the final report does not repeat
// the table.
TEST(SuiteRun, LiveTableUnderATerminal) {
    const std::string start = R"({"id": "sr-1", "state": "queued", "retries": 2, "counts": {"cases": 2},
        "cases": [{"test": "checkout"}, {"test": "login"}]})";
    const std::string retrying = R"({"id": "sr-1", "state": "running", "retries": 2, "cases": [
        {"test": "checkout", "state": "running", "try": 2,
         "tries": [{"try": 1, "result": "failed", "message": "timeout"}]},
        {"test": "login", "state": "finished", "result": "passed", "try": 1, "runner": {"name": "r1"},
         "duration_ms": 1500}]})";
    const std::string done = R"({"id": "sr-1", "state": "finished", "result": "passed", "retries": 2,
        "counts": {"cases": 2, "passed": 2}, "cases": [
        {"test": "checkout", "state": "finished", "result": "passed", "try": 2,
         "tries": [{"try": 1, "result": "failed", "message": "timeout"}]},
        {"test": "login", "state": "finished", "result": "passed", "try": 1, "runner": {"name": "r1"},
         "duration_ms": 1500}]})";
    CommandHarness h;
    h.stdout_terminal = true;
    h.api->reply(201, start).reply(200, retrying).reply(200, done);
    Outcome r = h.run({"suite", "run", "smoke"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err,
              "suite run sr-1: 2 case(s), waiting\n"
              "follow it at https://wm.test/testing/suite-runs/sr-1\n");
    EXPECT_EQ(h.requests().at(1).path, "/api/v1/suite-runs/sr-1?wait=5s");
    EXPECT_TRUE(r.out.starts_with("TEST      RESULT          TRY     RUNNER  DURATION  MESSAGE\n"
                                  "checkout failed (try 1 of 3), retrying: timeout\n"
                                  "login     passed          1 of 3  r1      1.5s      -\n"
                                  "checkout  passed          2 of 3  -       -         -\n"))
        << r.out;
    EXPECT_EQ(r.out.find("TEST", 1), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("passed suite run sr-1"), std::string::npos) << r.out;
}

// Without a server URL there is no page to name.
TEST(SuiteRun, NoPageLineWithoutAServerUrl) {
    CommandHarness h;
    h.stdout_terminal = true;
    h.api->server = std::nullopt;
    h.api->reply(201, finished_run(R"("result": "passed",)"));
    Outcome r = h.run({"suite", "run", "smoke"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "suite run sr-1: 1 case(s), waiting\n");
}

// --output json: nothing while following, then the run with its files.
TEST(SuiteRun, JsonModeIsQuietWhileFollowing) {
    CommandHarness h;
    h.stdout_terminal = true;
    h.api->reply(201, R"({"id": "sr-1", "state": "queued", "cases": [{"test": "a",
        "waiting": {"reason": "quota", "message": "over quota"}}]})")
        .reply(200, finished_run(R"("result": "passed",)"));
    Outcome r = h.run({"--output", "json", "suite", "run", "smoke"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(parse(r.out)["state"], "finished");
    EXPECT_EQ(h.requests().at(1).path, "/api/v1/suite-runs/sr-1?wait=60s");
    EXPECT_EQ(r.err.find("over quota"), std::string::npos) << r.err;
}

TEST(SuiteRun, TimeoutZeroStopsBeforeThFirstPoll) {
    TempDir dir;
    CommandHarness h;
    h.cwd = dir.path();
    h.api->reply(201, kQueued)
        .reply(200, R"({"id": "sr-1", "state": "finished", "result": "cancelled", "counts": {"cases": 3}})")
        .reply(200, "<junit cancelled/>");
    Outcome r = h.run({"suite", "run", "smoke", "--timeout", "0", "--cancel-on-timeout", "--junit", "j.xml"});
    EXPECT_EQ(r.code, 7) << r.err;
    testing::expect_sent(h,
                         {{ApiMethod::POST, "/api/v1/suite-runs", R"({"suite":"smoke"})"},
                          {ApiMethod::POST, "/api/v1/suite-runs/sr-1/cancel", "{}"},
                          {ApiMethod::GET, "/api/v1/suite-runs/sr-1/junit"}},
                         "cancel on timeout");
    EXPECT_EQ(TempDir::read(dir / "j.xml"), "<junit cancelled/>");
    EXPECT_EQ(r.err,
              "cancelled suite run sr-1 at the timeout\n"
              "suite run sr-1 still finished after 0; it goes on:\n"
              "  wendlectl suite run-show sr-1\n"
              "  wendlectl suite cancel sr-1\n");
}

// A Ctrl-C that stops a poll in flight: exit 130, the run's commands, no files.
TEST(SuiteRun, AnInterruptedPollEndsTheCommandAndFetchesNothing) {
    TempDir dir;
    CommandHarness h;
    h.cwd = dir.path();
    FakeInterrupt interrupt;
    h.interrupt = &interrupt;
    h.api->reply(201, kQueued).fail(api::interrupted_error());
    Outcome r = h.run({"suite", "run", "smoke", "--junit", "j.xml", "--timeout", "1h"});
    EXPECT_EQ(r.code, 130) << r.err;
    EXPECT_EQ(r.err,
              "interrupted; suite run sr-1 goes on:\n"
              "  wendlectl suite run-show sr-1\n"
              "  wendlectl suite cancel sr-1\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(h.requests().size(), 2u);
    EXPECT_FALSE(fs::exists(dir / "j.xml"));
    EXPECT_FALSE(interrupt.armed());  // the watch is gone with the following
}

TEST(SuiteRun, AFailedPollIsTheCommandsError) {
    CommandHarness h;
    h.api->reply(201, kQueued).reply(500, R"({"title": "boom"})");
    Outcome r = h.run({"suite", "run", "smoke"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.starts_with("error: ")) << r.err;
    EXPECT_EQ(r.err.find("interrupted"), std::string::npos) << r.err;
}

TEST(SuiteRun, AStartAnswerThatIsNotJsonEndsTheCommand) {
    CommandHarness h;
    h.api->reply(201, "<html>sign in</html>");
    Outcome r = h.run({"suite", "run", "smoke"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "error: the server's answer to POST /api/v1/suite-runs is not JSON\n");
}

// Against a loopback server that holds each poll as long as it is asked to.
struct SuiteRunServer : ::testing::Test {
    TempDir dir;
    std::mutex mutex;
    bool hold_forever = false;
    RawHttpServer server{[this](const RawRequest& r) { return respond(r); }};

    std::string respond(const RawRequest& r) {
        const std::string line = r.request_line();
        if (line.starts_with("POST /api/v1/suite-runs ")) {
            return RawHttpServer::reply(201, R"({"id": "sr-9", "state": "queued", "counts": {"cases": 1}})");
        }
        auto wait = line.find("?wait=");
        if (line.starts_with("GET /api/v1/suite-runs/sr-9") && wait != std::string::npos) {
            {
                std::lock_guard lock(mutex);
                if (hold_forever) return std::string();
            }
            std::this_thread::sleep_for(std::chrono::seconds(std::stoi(line.substr(wait + 6))));
            return RawHttpServer::reply(200, R"({"id": "sr-9", "state": "running"})");
        }
        return RawHttpServer::reply(404, R"({"title": "Not Found"})");
    }
    Words asked() const {
        Words out;
        for (const RawRequest& r : server.requests()) out.push_back(r.target());
        return out;
    }
    Outcome run(const Words& words, Interrupt* interrupt) {
        CommandHarness h;
        h.client = api::HttpClient::create(server.url(), "wmt_test", std::nullopt);
        h.cwd = dir.path();
        h.interrupt = interrupt;
        return h.run(words);
    }
};

// The last poll asks for what is left of the time limit.
TEST_F(SuiteRunServer, TheTimeoutShortensTheLastPoll) {
    FakeInterrupt interrupt;
    Outcome r = run({"suite", "run", "smoke", "--timeout", "2s"}, &interrupt);
    EXPECT_EQ(r.code, 7) << r.err;
    const Words asked_for = asked();
    ASSERT_GE(asked_for.size(), 2u);
    EXPECT_EQ(asked_for[1], "GET /api/v1/suite-runs/sr-9?wait=1s");
    EXPECT_EQ(asked_for.back(), "GET /api/v1/suite-runs/sr-9?wait=1s");
    EXPECT_TRUE(r.err.ends_with("suite run sr-9 still running after 2s; it goes on:\n"
                                "  wendlectl suite run-show sr-9\n"
                                "  wendlectl suite cancel sr-9\n"))
        << r.err;
}

// Ctrl-C while the server holds a poll: the command ends at once with 130.
TEST_F(SuiteRunServer, CtrlCDuringAHeldPoll) {
    hold_forever = true;
    // Only once the poll is held (the watch is taken before it): without a
    // watch Ctrl-C would end the test process.
    std::atomic<bool> ended{false};
    std::thread ctrl_c([this, &ended] {
        while (server.requests().size() < 2 && !ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (!ended) ::kill(::getpid(), SIGINT);
    });
    auto start = std::chrono::steady_clock::now();
    Outcome r = run({"suite", "run", "smoke", "--junit", "j.xml"}, &SignalInterrupt::instance());
    auto took = std::chrono::steady_clock::now() - start;
    ended = true;
    ctrl_c.join();
    EXPECT_EQ(r.code, 130) << r.err;
    EXPECT_TRUE(r.err.starts_with("interrupted; suite run sr-9 goes on:\n")) << r.err;
    EXPECT_LT(took, std::chrono::seconds(20));  // the poll asked for 60 s
    EXPECT_EQ(asked(), (Words{"POST /api/v1/suite-runs", "GET /api/v1/suite-runs/sr-9?wait=60s"}));
    EXPECT_FALSE(fs::exists(dir / "j.xml"));
}

}  // namespace
}  // namespace wm::commands
