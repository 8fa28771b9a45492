// runner list, show, drain and resume: what they send, what they print, and
// the local mistakes that send nothing.

#include <gtest/gtest.h>

#include "command_harness.hpp"

namespace wm::commands {
namespace {

using testing::body_of;
using testing::CommandHarness;
using testing::Outcome;

constexpr const char* kHost = R"({"name": "h1", "agents": [
    {"id": "t-1", "kind": "telegraf"}, {"id": "a/1", "kind": "wendlemarch-agent"}]})";
constexpr const char* kAgent = R"({"id": "a/1", "host_name": "h1", "version": "3.1.0",
    "runner": {"online": true, "test_api": "4", "load": {"cases": {"busy": 2, "total": 4}},
               "browser": {"product": "chromium", "version": "124", "available": true},
               "desktop": {"enabled": true, "holder": {"kind": "session", "name": "dev1"}}}})";

TEST(RunnerList, GroupsByAPoolOverEveryPage) {
    CommandHarness h;
    h.api->reply(200, R"({"items": [{"host_name": "b-2", "labels": {"pool": "b"}},
                                     {"host_name": "none"}], "next_cursor": "c 2"})")
        .reply(200, R"({"items": [{"host_name": "B-1", "labels": {"pool": "b"}},
                                   {"host_name": "a-1", "labels": {"pool": "a"}}], "next_cursor": null})");
    Outcome r = h.run({"runner", "list", "--selector", "pool in (a)", "--group", "pool"});
    EXPECT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(h.requests().size(), 2u);
    EXPECT_EQ(h.requests()[0].path, "/api/v1/agents?kind=wendlemarch-agent&selector=pool+in+%28a%29&limit=1000");
    EXPECT_EQ(h.requests()[1].path,
              "/api/v1/agents?kind=wendlemarch-agent&selector=pool+in+%28a%29&limit=1000&cursor=c%202");
    EXPECT_EQ(r.out,
              "POOL  HOST  ONLINE      VERSION  API  CASES  DESKTOP  TRUST  DRAIN\n"
              "a     a-1   never seen  -        -    -      -        -      -\n"
              "b     B-1   never seen  -        -    -      -        -      -\n"
              "b     b-2   never seen  -        -    -      -        -      -\n"
              "-     none  never seen  -        -    -      -        -      -\n");
}

TEST(RunnerList, JsonHoldsEveryPageUnsorted) {
    CommandHarness h;
    h.api->reply(200, R"({"items": [{"host_name": "z"}], "next_cursor": "2"})")
        .reply(200, R"({"items": [{"host_name": "a"}], "next_cursor": null, "total": 2})");
    Outcome r = h.run({"runner", "list", "--group", "pool", "-o", "json"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(h.requests()[0].path, "/api/v1/agents?kind=wendlemarch-agent&limit=1000");
    EXPECT_EQ(json::parse(r.out).value(),
              json::parse(R"({"items": [{"host_name": "z"}, {"host_name": "a"}], "next_cursor": null, "total": 2})")
                  .value());
}

TEST(RunnerList, BadSelectorOrGroupSendsNothing) {
    struct Case {
        std::vector<std::string> args;
        std::string err;  // empty: an invalid selector
    };
    const Case cases[] = {
        {{"--group", "Pool"}, "error: --group Pool: not a label key\n"},
        {{"--group", std::string(129, 'a')}, "error: --group " + std::string(129, 'a') + ": not a label key\n"},
        {{"--group", "pool-"}, "error: --group pool-: not a label key\n"},
        // The selector is checked first.
        {{"--group", "Pool", "--selector", "pool in (a"}, ""},
    };
    for (const Case& c : cases) {
        CommandHarness h;
        std::vector<std::string> args{"runner", "list"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Outcome r = h.run(args);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_TRUE(h.requests().empty());
        if (!c.err.empty()) {
            EXPECT_EQ(r.err, c.err);
        } else {
            EXPECT_EQ(r.err.rfind("error: invalid selector: ", 0), 0u) << r.err;
        }
    }
}

TEST(RunnerShow, ResolvesTheHostsRunnerAndPrintsIt) {
    CommandHarness h;
    h.api->reply(200, kHost).reply(200, kAgent);
    Outcome r = h.run({"runner", "show", "h1"});
    EXPECT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(h.requests().size(), 2u);
    EXPECT_EQ(h.requests()[0].path, "/api/v1/hosts/h1");
    EXPECT_EQ(h.requests()[1].path, "/api/v1/agents/a%2F1");
    EXPECT_EQ(r.out,
              "host:         h1\n"
              "id:           a/1\n"
              "version:      3.1.0\n"
              "test api:     4\n"
              "online:       yes\n"
              "health:       -\n"
              "browser:      chromium 124\n"
              "slots:        monitors -, cases 2/4, sessions -\n"
              "desktop:      unavailable (exploration session of dev1)\n"
              "desktop user: -\n"
              "trust:        trusted\n"
              "explores:     no\n"
              "drain:        no\n"
              "labels:       -\n");

    h.api->reply(200, kHost).reply(200, kAgent);
    r = h.run({"runner", "show", "h1", "-o", "json"});
    EXPECT_EQ(json::parse(r.out).value(), json::parse(kAgent).value());
}

TEST(RunnerShow, HostsWithoutOneRunner) {
    struct Case {
        const char* host;
        const char* err;
    };
    const Case cases[] = {
        {R"({"agents": [{"id": "t", "kind": "telegraf"}]})", "error: host h1 has no wendlemarch-agent agent\n"},
        {R"({"agents": [{"id": "a", "kind": "wendlemarch-agent"}, {"id": "b", "kind": "wendlemarch-agent"}]})",
         "error: host h1 has several wendlemarch-agent agents\n"},
        {R"({"agents": "none"})", "error: host h1 has no wendlemarch-agent agent\n"},
        // Without an id the agent path would name the whole collection.
        {R"({"agents": [{"kind": "wendlemarch-agent"}]})", "error: the server's agent record for h1 has no id\n"},
        {R"({"agents": [{"id": "", "kind": "wendlemarch-agent"}]})",
         "error: the server's agent record for h1 has no id\n"},
    };
    for (const Case& c : cases) {
        for (const char* command : {"show", "drain", "resume"}) {
            CommandHarness h;
            h.api->reply(200, c.host);
            Outcome r = h.run({"runner", command, "h1"});
            EXPECT_EQ(r.code, 1) << command << " " << c.host;
            EXPECT_EQ(r.err, c.err) << command;
            EXPECT_EQ(h.requests().size(), 1u) << command << " " << c.host;
        }
    }

    CommandHarness empty;
    Outcome r = empty.run({"runner", "show", ""});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(empty.requests().empty());
}

TEST(RunnerDrain, PostsTheReasonAndReportsWhatItHolds) {
    CommandHarness h;
    h.api->reply(200, kHost).reply(200, kAgent).reply(200, R"({"state": "draining", "holds": 3})");
    Outcome r = h.run({"runner", "drain", "h1"});
    EXPECT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(h.requests().size(), 3u);
    EXPECT_EQ(h.requests()[2].method, api::ApiMethod::POST);
    EXPECT_EQ(h.requests()[2].path, "/api/v1/agents/a%2F1/drain");
    EXPECT_EQ(body_of(h.requests()[2]), json::parse(R"({"reason": null})").value());
    EXPECT_EQ(r.out, "draining runner h1: it takes nothing new and still holds 3 case(s) or session(s)\n");

    h.api->reply(200, kHost).reply(200, kAgent).reply(200, R"({"state": "drained"})");
    r = h.run({"runner", "drain", "h1", "--reason", "patch Tuesday"});
    EXPECT_EQ(body_of(h.requests()[5]), json::parse(R"({"reason": "patch Tuesday"})").value());
    EXPECT_EQ(r.out, "drained runner h1: it takes nothing new\n");

    // The drain goes to the id of the record the agent lookup returned.
    h.api->reply(200, kHost).reply(200, R"({"host_name": "h1"})");
    r = h.run({"runner", "drain", "h1"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "error: the server's agent record for h1 has no id\n");
    EXPECT_EQ(h.requests().size(), 8u);

    h.api->reply(200, kHost).reply(200, kAgent).reply(409, R"({"title": "Conflict", "detail": "already drained"})");
    r = h.run({"runner", "drain", "h1"});
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.out, "");
}

TEST(RunnerResume, DeletesTheDrainWhateverTheReply) {
    CommandHarness h;
    h.api->reply(200, kHost).reply(200, kAgent).reply(200, R"({"state": "draining"})");
    Outcome r = h.run({"runner", "resume", "h1", "-o", "json"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(h.requests()[2].method, api::ApiMethod::DELETE);
    EXPECT_EQ(h.requests()[2].path, "/api/v1/agents/a%2F1/drain");
    EXPECT_FALSE(h.requests()[2].body);
    EXPECT_EQ(r.out, "{\n  \"message\": \"resumed runner h1\",\n  \"ok\": true\n}\n");

    h.api->reply(200, kHost).reply(200, kAgent).reply(204, "");
    r = h.run({"runner", "resume", "h1"});
    EXPECT_EQ(r.out, "resumed runner h1\n");
}

}  // namespace
}  // namespace wm::commands
