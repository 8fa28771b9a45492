#include <gtest/gtest.h>

#include "command_harness.hpp"
#include "wm/core/interrupt.hpp"

namespace wm::commands {
namespace {

using api::ApiMethod;
using testing::body_of;
using testing::CommandHarness;
using testing::Outcome;

Json parse(std::string_view text) { return json::parse(text).value(); }

std::string rollout_reply(std::string_view state, int stage = 0) {
    return R"({"number": 5, "agent_kind": "vector", "state": ")" + std::string(state) +
           R"(", "from_revision": 41, "to_revision": 43, "current_stage": )" + std::to_string(stage) +
           R"(, "stages": [{"idx": 0, "name": "canary", "state": "running", "agents_applied": 3, "agents_total": 10}]})";
}

struct WaitRun {
    CommandHarness h;
    FakeInterrupt interrupt;
    WaitRun() { h.interrupt = &interrupt; }
};

// --- rollout wait ----------------------------------------------------------

TEST(RolloutWait, PrintsEachChangedLineOnceThenTheDetailAndEndsByState) {
    struct Case {
        std::string end_state;
        int code;
    };
    for (const Case& c : {Case{"completed", 0}, Case{"halted", 3}, Case{"aborted", 3}}) {
        WaitRun t;
        t.h.api->reply(200, rollout_reply("running"))
            .reply(200, rollout_reply("running"))
            .reply(200, rollout_reply("running"))
            .reply(200, rollout_reply(c.end_state));
        Outcome r = t.h.run({"rollout", "wait", "ro_1"});
        EXPECT_EQ(r.code, c.code) << c.end_state;
        EXPECT_EQ(r.err, "RO-5 running: stage canary running 3/10\nRO-5 " + c.end_state +
                             ": stage canary running 3/10\n");
        EXPECT_NE(r.out.find("rollout:"), std::string::npos) << r.out;
        ASSERT_EQ(t.h.requests().size(), 4u);
        EXPECT_EQ(t.h.requests()[0].path, "/api/v1/rollouts/ro_1");
        EXPECT_EQ(t.interrupt.sleeps.size(), 3u);  // none before the first request
    }
}

TEST(RolloutWait, JsonModeKeepsStandardOutputToTheRolloutAlone) {
    WaitRun t;
    t.h.api->reply(200, rollout_reply("running")).reply(200, rollout_reply("halted"));
    Outcome r = t.h.run({"rollout", "wait", "ro_1", "-o", "json"});
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(parse(r.out), parse(rollout_reply("halted")));
    EXPECT_EQ(r.err.find("error"), std::string::npos);
    EXPECT_NE(r.err.find("RO-5 halted"), std::string::npos);
}

TEST(RolloutWait, ProgressLineShapes) {
    struct Case {
        std::string reply;
        std::string line;
    };
    const std::vector<Case> cases = {
        {R"({"number": 5, "state": "completed", "current_stage": 1, "stages": [{}]})", "RO-5 completed"},
        {R"({"number": 5, "state": "completed", "current_stage": -1, "stages": [{}]})", "RO-5 completed"},
        {R"({"number": 5, "state": "completed", "current_stage": 0.5, "stages": [{}]})", "RO-5 completed"},
        {R"({"number": 5, "state": "completed", "current_stage": 0, "stages": {}})", "RO-5 completed"},
        {R"({"state": "completed", "current_stage": 0, "stages": [{"name": "a"}]})",
         "RO-null completed: stage a - 0/0"},
        // Server text cannot drive the terminal.
        {R"({"number": 5, "state": "halted", "current_stage": 0, "stages": [{"name": "a\u001b[2J"}]})",
         "RO-5 halted: stage a\\x1b[2J - 0/0"},
    };
    for (const Case& c : cases) {
        WaitRun t;
        t.h.api->reply(200, c.reply);
        Outcome r = t.h.run({"rollout", "wait", "x"});
        EXPECT_EQ(r.err, c.line + "\n") << c.reply;
    }
}

TEST(RolloutWait, StatesCompareExactlyAndFailuresEndTheWait) {
    WaitRun t;
    t.h.api->reply(200, R"({"number": 5, "state": "Completed"})")
        .reply(200, R"({"number": 5, "state": "completed "})")
        .reply(500, "<html>oops</html>");
    Outcome r = t.h.run({"rollout", "wait", "x"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(t.h.requests().size(), 3u);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("error: "), std::string::npos);

    WaitRun conflict;
    conflict.h.api->reply(409, R"({"title": "Conflict"})");
    EXPECT_EQ(conflict.h.run({"rollout", "wait", "x"}).code, 3);

    // A cut-off body or an HTML page is no rollout: the wait ends instead of
    // polling for ever.
    const std::vector<std::pair<std::string, std::string>> bad_replies = {
        {R"({"number": 5, "sta)", "error: the server's answer to GET /api/v1/rollouts/x is not JSON\n"},
        {"<html>login</html>", "error: the server's answer to GET /api/v1/rollouts/x is not JSON\n"},
        {"[1, 2]", "error: the server's reply for rollout x is not a JSON object\n"},
    };
    for (const auto& [body, err] : bad_replies) {
        WaitRun bad;
        bad.h.api->reply(200, body);
        Outcome b = bad.h.run({"rollout", "wait", "x"});
        EXPECT_EQ(b.code, 1) << body;
        EXPECT_EQ(b.err, err) << body;
        EXPECT_EQ(bad.h.requests().size(), 1u);
    }
}

TEST(RolloutWait, CtrlCEndsTheWaitAndSendsNothingMore) {
    WaitRun t;
    t.interrupt.interrupt_at = 0;
    t.h.api->reply(200, rollout_reply("running"));
    Outcome r = t.h.run({"rollout", "wait", "x"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("error: interrupted"), std::string::npos);
    EXPECT_EQ(t.h.requests().size(), 1u);
}

// --- the other rollout commands ----------------------------------------------

TEST(RolloutCommands, PathsQueriesAndBodies) {
    struct Case {
        std::vector<std::string> args;
        ApiMethod method;
        std::string path;
        std::string body;  // "" for none
        std::string out;
    };
    const std::string started = R"({"number": 5, "agent_kind": "vector", "from_revision": 41, "to_revision": 43,
                                    "state": "paused", "items": []})";
    const std::vector<Case> cases = {
        {{"rollout", "list"}, ApiMethod::GET, "/api/v1/rollouts?limit=1000", "", ""},
        {{"rollout", "list", "--state", "two words"}, ApiMethod::GET, "/api/v1/rollouts?state=two+words&limit=1000",
         "", ""},
        {{"rollout", "start", "vector", "--to", "0"}, ApiMethod::POST, "/api/v1/rollouts",
         R"({"agent_kind":"vector","policy":null,"to_revision":0})", "started RO-5 (vector) r41 \u2192 r43\n"},
        {{"rollout", "start", "telegraf", "--to", "7", "--policy", "slow"}, ApiMethod::POST, "/api/v1/rollouts",
         R"({"agent_kind":"telegraf","policy":"slow","to_revision":7})", ""},
        {{"rollout", "pause", "a/b c"}, ApiMethod::POST, "/api/v1/rollouts/a%2Fb%20c/pause", R"({"reason":null})",
         "RO-5: paused\n"},
        {{"rollout", "start-stage", "r1"}, ApiMethod::POST, "/api/v1/rollouts/r1/start-stage", R"({"reason":null})",
         ""},
        {{"rollout", "approve", "r1", "--reason", "ok by me"}, ApiMethod::POST, "/api/v1/rollouts/r1/approve",
         R"({"reason":"ok by me"})", ""},
        {{"rollout", "show", "r 1"}, ApiMethod::GET, "/api/v1/rollouts/r%201", "", ""},
        {{"releases"}, ApiMethod::GET, "/api/v1/releases", "", ""},
    };
    for (const Case& c : cases) {
        CommandHarness h;
        h.api->reply(200, started);
        Outcome r = h.run(c.args);
        const std::string what = c.args[0] + " " + c.args[1 % c.args.size()];
        EXPECT_EQ(r.code, 0) << what << r.err;
        ASSERT_EQ(h.requests().size(), 1u) << what;
        EXPECT_EQ(h.requests()[0].method, c.method) << what;
        EXPECT_EQ(h.requests()[0].path, c.path) << what;
        if (!c.body.empty()) {
            EXPECT_EQ(body_of(h.requests()[0]), parse(c.body)) << what;
        }
        if (!c.out.empty()) {
            EXPECT_EQ(r.out, c.out) << what;
        }
    }
}

TEST(RolloutCommands, StartWithoutToTakesTheLatestRevision) {
    CommandHarness h;
    h.api->reply(200, R"({"revision": 43})").reply(200, R"({"number": 5, "agent_kind": "vector"})");
    Outcome r = h.run({"rollout", "start", "vector"});
    EXPECT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(h.requests().size(), 2u);
    EXPECT_EQ(h.requests()[0].path, "/api/v1/spec/revisions/latest");
    EXPECT_EQ(body_of(h.requests()[1]), parse(R"({"agent_kind":"vector","policy":null,"to_revision":43})"));

    // A latest revision without a number: nothing is posted.
    CommandHarness none;
    none.api->reply(200, R"({"revision": null})");
    r = none.run({"rollout", "start", "vector"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "error: no revision in {\"revision\":null}\n");
    EXPECT_EQ(none.requests().size(), 1u);
}

TEST(RolloutCommands, ListFollowsPagesAndPrintsOneTable) {
    CommandHarness h;
    h.api->reply(200, R"({"items": [{"number": 1, "state": "running", "current_stage": 0,
                                     "stages": [{"name": "canary"}]}], "next_cursor": "c2"})")
        .reply(200, R"({"items": [{"number": 2, "state": "completed", "current_stage": 3, "stages": []}],
                        "next_cursor": null})");
    Outcome r = h.run({"rollout", "list"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(h.requests().size(), 2u);
    EXPECT_NE(r.out.find("RO-1"), std::string::npos);
    EXPECT_NE(r.out.find("canary"), std::string::npos);
    EXPECT_NE(r.out.find("RO-2"), std::string::npos);
    EXPECT_EQ(r.out.rfind("ROLLOUT", 0), 0u);
}

TEST(RolloutCommands, LocalMistakesSendNothing) {
    const std::vector<std::vector<std::string>> lines = {
        {"rollout", "start", "fluentd", "--to", "1"},
        {"rollout", "start", "vector", "--to", "x"},
        {"rollout", "pause", ".."},
        {"rollout", "wait", ""},
        {"rollout"},
    };
    for (const auto& line : lines) {
        CommandHarness h;
        Outcome r = h.run(line);
        EXPECT_EQ(r.code, 2) << line.back();
        EXPECT_TRUE(h.requests().empty()) << line.back();
    }
}

TEST(RolloutCommands, RefusedActionKeepsTheServerStatus) {
    CommandHarness h;
    h.api->reply(422, R"({"title": "Unprocessable", "detail": "a reason is required"})");
    Outcome r = h.run({"rollout", "start-stage", "r1"});
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find("a reason is required"), std::string::npos);
    EXPECT_TRUE(r.out.empty());
}

// --- pin -------------------------------------------------------------------------

constexpr std::string_view kHostTwoAgents = R"({"name": "web-01", "agents": [
    {"id": "ag-v", "kind": "vector"}, {"id": "ag-t", "kind": "telegraf"}]})";

TEST(PinCreate, AgentPinLooksUpTheHostThenPostsItsAgent) {
    CommandHarness h;
    h.api->reply(200, R"({"name": "web-01", "agents": [{"id": "ag-1", "kind": "vector"}]})")
        .reply(201, R"({"id": "pin-1", "revision": 12, "agents": 1})");
    Outcome r = h.run({"pin", "create", "--revision", "12", "--agent", "web-01", "--reason", "r"});
    EXPECT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(h.requests().size(), 2u);
    EXPECT_EQ(h.requests()[0].method, ApiMethod::GET);
    EXPECT_EQ(h.requests()[0].path, "/api/v1/hosts/web-01");
    EXPECT_EQ(h.requests()[1].path, "/api/v1/pins");
    EXPECT_EQ(body_of(h.requests()[1]),
              parse(R"({"agent_id": "ag-1", "expires_at": null, "reason": "r", "revision": 12, "starts_at": null})"));
    EXPECT_EQ(r.out, "pin pin-1 to r12: 1 agent(s)\n");

    CommandHarness kind;
    kind.api->reply(200, std::string(kHostTwoAgents)).reply(201, "{}");
    EXPECT_EQ(kind.run({"pin", "create", "--revision", "12", "--agent", "web-01", "--kind", "vector", "--reason", "r",
                        "--from", "tomorrow"})
                  .code,
              0);
    Json body = body_of(kind.requests()[1]);
    EXPECT_EQ(body["agent_id"], "ag-v");
    EXPECT_EQ(body["starts_at"], "tomorrow");
}

TEST(PinCreate, SelectorPinSendsKindsInOrderWithTheSelector) {
    CommandHarness h;
    h.api->reply(201, "{}");
    Outcome r = h.run({"pin", "create", "--revision", "3", "--selector", "env=prod", "--kind", "vector", "--kind",
                       "telegraf", "--kind", "vector", "--reason", "hold"});
    EXPECT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(h.requests().size(), 1u);
    Json body = body_of(h.requests()[0]);
    EXPECT_EQ(body["agent_kinds"], parse(R"(["vector", "telegraf", "vector"])"));
    EXPECT_EQ(body["selector"], parse(R"({"matchLabels": {"env": "prod"}})"));
    EXPECT_FALSE(body.contains("agent_id"));
}

TEST(PinCreate, RefusalsBeforeAnyRequest) {
    struct Case {
        std::vector<std::string> extra;
        int code;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"--agent", "web-01", "--kind", "vector", "--kind", "telegraf"}, 1, "error: an agent pin takes one --kind\n"},
        {{}, 1, "error: give --selector with --kind, or --agent HOST\n"},
        {{"--selector", "stage in (prod"}, 1, "error: a selector pin needs --kind\n"},
        {{"--selector", "stage in (prod", "--kind", "vector"}, 2, "error: invalid selector: "},
        {{"--selector", "a=b", "--agent", "web-01"}, 2, ""},
        {{"--selector", "a=b", "--kind", "fluentd"}, 2, ""},
    };
    for (const Case& c : cases) {
        CommandHarness h;
        std::vector<std::string> args = {"pin", "create", "--revision", "1", "--reason", "r"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        Outcome r = h.run(args);
        EXPECT_EQ(r.code, c.code) << c.err;
        EXPECT_TRUE(h.requests().empty()) << c.err;
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    }
}

TEST(PinCreate, HostWithSeveralAgentsNeedsAKind) {
    CommandHarness h;
    h.api->reply(200, std::string(kHostTwoAgents));
    Outcome r = h.run({"pin", "create", "--revision", "1", "--agent", "web-01", "--reason", "r"});
    EXPECT_EQ(r.err, "error: host web-01 has several agents; give --kind\n");
    EXPECT_EQ(h.requests().size(), 1u);
}

TEST(PinCommands, ListAndDelete) {
    CommandHarness list;
    list.api->reply(200, R"({"items": [{"id": "p1", "revision": 4, "agent_id": "ag-1", "agents": 1,
                                        "active_now": true, "reason": "hold"}]})");
    Outcome r = list.run({"pin", "list"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(list.requests()[0].path, "/api/v1/pins");
    EXPECT_NE(r.out.find("agent ag-1"), std::string::npos);

    for (bool json_mode : {false, true}) {
        CommandHarness h;
        h.api->reply(200, R"({"whatever": 1})");
        std::vector<std::string> args = {"pin", "delete", "a b/c"};
        if (json_mode) args.insert(args.end(), {"-o", "json"});
        Outcome d = h.run(args);
        EXPECT_EQ(d.code, 0);
        EXPECT_EQ(h.requests()[0].method, ApiMethod::DELETE);
        EXPECT_EQ(h.requests()[0].path, "/api/v1/pins/a%20b%2Fc");
        if (json_mode) {
            EXPECT_EQ(parse(d.out), parse(R"({"deleted": "a b/c"})"));
        } else {
            EXPECT_EQ(d.out, "deleted pin a b/c\n");
        }
    }
}

}  // namespace
}  // namespace wm::commands
