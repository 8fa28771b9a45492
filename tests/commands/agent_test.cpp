// agent: how HOST and --kind find the agent, what each subcommand sends to
// its path, what the user sees, the tap's page loop and the bundle download.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "command_harness.hpp"
#include "temp_dir.hpp"
#include "wm/commands/agent.hpp"
#include "wm/commands/root.hpp"

namespace wm::commands {
namespace {

using api::ApiMethod;
using api::testing::TempDir;
using testing::body_of;
using testing::CommandHarness;
using testing::Outcome;

// A host with one Telegraf and one Vector agent whose ids hold "/".
const std::string kTwoAgents =
    R"({"name": "web 1/a", "agents": [{"kind": "telegraf", "id": "t/1"}, {"kind": "vector", "id": "v/2"}]})";
const std::string kVectorPath = "/api/v1/agents/v%2F2";
// A host whose one agent is an Elastic Agent.
const std::string kElastic = R"({"agents": [{"kind": "elastic-agent", "id": "ea"}]})";

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

Json parsed(std::string_view text) { return json::parse(text).value(); }

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

TEST(AgentResolution, HostAndKindFindOneAgent) {
    CommandHarness several;
    several.api->reply(200, kTwoAgents);
    Outcome r = several.run({"agent", "show", "web 1/a"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "error: host web 1/a has several agents; give --kind\n");
    ASSERT_EQ(several.requests().size(), 1u);
    EXPECT_EQ(several.requests()[0].path, "/api/v1/hosts/web%201%2Fa");

    CommandHarness vector;
    vector.api->reply(200, kTwoAgents).reply(200, R"({"kind": "vector", "id": "v/2", "host_name": "web 1/a"})");
    r = vector.run({"agent", "show", "web 1/a", "--kind", "vector"});
    EXPECT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(vector.requests().size(), 2u);
    EXPECT_EQ(vector.requests()[1].method, ApiMethod::GET);
    EXPECT_EQ(vector.requests()[1].path, kVectorPath);
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 16u) << r.out;
    EXPECT_EQ(lines[0], "host:             web 1/a");
    EXPECT_EQ(lines[12], "pending approval: -");

    struct Failure {
        std::string host_reply;
        std::vector<std::string> args;
        int code;
        std::string err;
    };
    const Failure failures[] = {
        {kTwoAgents, {"--kind", "logstash"}, 1, "error: host web 1/a has no logstash agent\n"},
        {R"({"agents": [{"kind": "vector", "id": "1"}, {"kind": "vector", "id": "2"}]})",
         {"--kind", "vector"}, 1, "error: host web 1/a has several vector agents\n"},
        {R"({"name": "web 1/a"})", {}, 1, "error: host web 1/a has no agents\n"},
        // Without an id every request would go to the collection of agents.
        {R"({"agents": [{"kind": "vector", "id": ""}]})", {}, 1,
         "error: the server's agent record for web 1/a has no id\n"},
        {R"({"agents": [{"kind": "vector"}]})", {}, 1, "error: the server's agent record for web 1/a has no id\n"},
    };
    for (const Failure& f : failures) {
        CommandHarness h;
        h.api->reply(200, f.host_reply);
        r = h.run(with({"agent", "forget", "web 1/a"}, f.args));
        EXPECT_EQ(r.code, f.code) << f.err;
        EXPECT_EQ(r.err, f.err);
        EXPECT_EQ(h.requests().size(), 1u) << f.err;
    }

    CommandHarness empty;
    r = empty.run({"agent", "show", ""});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(empty.requests().empty());

    CommandHarness refused;
    refused.api->reply(404, R"({"title": "Not Found", "detail": "no host web 1/a"})");
    r = refused.run({"agent", "events", "web 1/a"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
}

TEST(AgentViews, EachViewAsksItsPath) {
    struct Case {
        std::string host_reply;
        std::vector<std::string> args;  // after "agent"
        std::string path;
    };
    const std::string telegraf = R"({"agents": [{"kind": "telegraf", "id": "t 1"}]})";
    const Case cases[] = {
        {telegraf, {"config", "h"}, "/api/v1/agents/t%201/config?which=desired"},
        {telegraf, {"config", "h", "--desired"}, "/api/v1/agents/t%201/config?which=desired"},
        {telegraf, {"config", "h", "--served"}, "/api/v1/agents/t%201/config?which=served"},
        {telegraf, {"config", "h", "--applied"}, "/api/v1/agents/t%201/config?which=applied"},
        {telegraf, {"pipeline", "h"}, "/api/v1/agents/t%201/pipeline?which=applied&measure=received&minutes=15"},
        {telegraf,
         {"pipeline", "h", "--minutes", "60", "--measure", "buffer_bytes", "--which", "served"},
         "/api/v1/agents/t%201/pipeline?which=served&measure=buffer_bytes&minutes=60"},
        {telegraf, {"pipeline", "h", "--minutes", "5"}, "/api/v1/agents/t%201/pipeline?which=applied&measure=received&minutes=5"},
        {telegraf, {"logs", "h"}, "/api/v1/agents/t%201/logs"},
        {telegraf, {"logs", "h", "--level", "warn or worse"}, "/api/v1/agents/t%201/logs?level=warn+or+worse"},
        {kElastic, {"logs", "h", "--level", "warn"}, "/api/v1/agents/ea/components"},
        {telegraf, {"events", "h"}, "/api/v1/agents/t%201/events"},
        {kTwoAgents, {"events", "h", "--kind", "vector"}, kVectorPath + "/events"},
    };
    for (const Case& c : cases) {
        CommandHarness h;
        h.api->reply(200, c.host_reply).reply(200, R"({"items": [], "content": "x"})");
        Outcome r = h.run(with({"agent"}, c.args));
        EXPECT_EQ(r.code, 0) << c.path << "\n" << r.err;
        ASSERT_EQ(h.requests().size(), 2u) << c.path;
        EXPECT_EQ(h.requests()[1].method, ApiMethod::GET);
        EXPECT_EQ(h.requests()[1].path, c.path);
    }
}

TEST(AgentViews, ConfigPrintsTheFileAndLiveExitsByState) {
    CommandHarness h;
    h.api->reply(200, kElastic).reply(200, R"({"content": "[agent]\n  interval = \"10s\"\n", "which": "desired"})");
    Outcome r = h.run({"agent", "config", "h"});
    EXPECT_EQ(r.out, "[agent]\n  interval = \"10s\"\n");

    struct Case {
        std::string reply;
        int code;
    };
    const Case cases[] = {
        {R"({"state": "done", "result": {"version": "1.2", "components": []}})", 0},
        {R"({"state": "running"})", 3},
        {R"({"state": "Done"})", 3},
        {R"({"result": {}})", 3},
        {R"({"state": 1})", 3},
    };
    for (const Case& c : cases) {
        CommandHarness live;
        live.api->reply(200, kElastic).reply(200, c.reply);
        r = live.run({"agent", "live", "h", "-o", "json"});
        EXPECT_EQ(r.code, c.code) << c.reply;
        EXPECT_EQ(json::parse(r.out).value(), parsed(c.reply));
        EXPECT_EQ(live.requests()[1].path, "/api/v1/agents/ea/live");
    }
}

TEST(AgentGrammar, MistakesAreUsageErrorsThatSendNothing) {
    const std::vector<std::vector<std::string>> cases = {
        {"agent"},
        {"agent", "diagnostics"},
        {"agent", "show"},
        {"agent", "show", "h", "--kind", "Vector"},
        {"agent", "show", "h", "--kind", "fluentd"},
        {"agent", "config", "h", "--served", "--applied"},
        {"agent", "config", "h", "--desired", "--applied", "--served"},
        {"agent", "pipeline", "h", "--minutes", "4"},
        {"agent", "pipeline", "h", "--minutes", "61"},
        {"agent", "pipeline", "h", "--minutes", "-5"},
        {"agent", "pipeline", "h", "--which", "Applied"},
        {"agent", "pipeline", "h", "--limit", "5"},
        {"agent", "tap", "h", "--limit", "0"},
        {"agent", "tap", "h", "--limit", "101"},
        {"agent", "tap", "h", "--interval-ms", "99"},
        {"agent", "tap", "h", "--interval-ms", "10001"},
        {"agent", "tap", "h", "--seconds", "4294967296"},
        {"agent", "tap", "h", "--max-events", "-1"},
        {"agent", "quarantine", "h"},
        {"agent", "action", "h"},
        {"agent", "diagnostics", "list", "h", "--kind", "elastic-agent"},
        {"agent", "diagnostics", "download", "h"},
        {"agent", "nope", "h"},
    };
    for (const auto& args : cases) {
        CommandHarness h;
        Outcome r = h.run(args);
        EXPECT_EQ(r.code, 2) << args.back() << "\n" << r.out << r.err;
        EXPECT_TRUE(h.requests().empty());
    }
    CommandHarness h;
    EXPECT_NE(h.run({"agent", "show", "h", "--kind", "fluentd"}).err.find("elastic-agent, wendlemarch-agent"),
              std::string::npos);
    EXPECT_NE(h.run({"agent"}).err.find("diagnostics"), std::string::npos);
}

// The parse results that the handlers read, through the family's records.
AgentCommand agent_command(std::vector<std::string> args) {
    cli::Command root = Cli::build_command();
    args.insert(args.begin(), {"wendlectl", "agent"});
    return AgentCommand::from_arg_matches(Cli::from_arg_matches(cli::parse(root, args).or_throw()).command.matches);
}

TEST(AgentGrammar, RecordsHoldDefaultsAndListsInOrder) {
    auto tap = std::get<AgentCommand::Tap>(agent_command({"tap", "h"}).command);
    EXPECT_EQ(tap.agent.host, "h");
    EXPECT_FALSE(tap.agent.kind);
    EXPECT_TRUE(tap.outputs.empty() && tap.inputs.empty());
    EXPECT_EQ(std::tie(tap.limit, tap.interval_ms, tap.seconds), std::make_tuple(5u, 500u, 10u));
    EXPECT_FALSE(tap.max_events);

    tap = std::get<AgentCommand::Tap>(agent_command({"tap", "h", "--of", "x", "--into", "z", "--of", "y,w", "--seconds",
                                                     "0", "--max-events", "4294967295", "--kind", "logstash"})
                                          .command);
    EXPECT_EQ(tap.outputs, (std::vector<std::string>{"x", "y,w"}));
    EXPECT_EQ(tap.inputs, std::vector<std::string>{"z"});
    EXPECT_EQ(tap.seconds, 0u);
    EXPECT_EQ(tap.max_events, 4294967295u);
    EXPECT_EQ(tap.agent.kind, AgentKind::Logstash);

    auto config = std::get<AgentCommand::Config>(agent_command({"config", "h"}).command);
    EXPECT_FALSE(config.desired || config.served || config.applied);
    auto pipeline = std::get<AgentCommand::Pipeline>(agent_command({"pipeline", "h"}).command);
    EXPECT_EQ(std::tie(pipeline.which, pipeline.measure, pipeline.minutes),
              std::make_tuple("applied", "received", 15u));

    auto approve = std::get<AgentCommand::Approve>(agent_command({"approve", "h", "env=prod", "team=ops"}).command);
    EXPECT_EQ(approve.labels, (std::vector<std::string>{"env=prod", "team=ops"}));
    EXPECT_TRUE(std::get<AgentCommand::Approve>(agent_command({"approve", "h"}).command).labels.empty());
    auto action = std::get<AgentCommand::Action>(agent_command({"action", "h", "settings", "log_level=debug"}).command);
    EXPECT_EQ(action.action, "settings");
    EXPECT_EQ(action.data, std::vector<std::string>{"log_level=debug"});

    auto diagnostics = std::get<AgentDiagnosticsCommand>(agent_command({"diagnostics", "download", "h", "a1"}).command);
    auto download = std::get<AgentDiagnosticsCommand::Download>(diagnostics.command);
    EXPECT_EQ(std::tie(download.host, download.action), std::make_tuple("h", "a1"));
    EXPECT_FALSE(download.out);

    EXPECT_TRUE(std::holds_alternative<AgentCommand::Enroll>(
        agent_command({"enroll", "telegraf", "--token", "t"}).command));
    try {
        AgentCommand::from_arg_matches(cli::ArgMatches{});
        ADD_FAILURE() << "no subcommand accepted";
    } catch (const Error& e) {
        EXPECT_EQ(e.full_text(), "a subcommand is required but one was not provided");
    }
}

// --- tap -----------------------------------------------------------------------

struct TapRun {
    CommandHarness h;
    FakeInterrupt interrupt;
    TapRun() { h.interrupt = &interrupt; }
};

TEST(AgentTap, DrainsPagesUntilAnEmptyDonePage) {
    for (bool json_mode : {false, true}) {
        TapRun t;
        t.h.api->reply(200, kTwoAgents)
            .reply(201, R"({"id": "tap/7"})")
            .reply(200, R"({"state": "running", "next": 2, "events": [
                             {"event": {"event": {"msg": "a b"}, "component": "in"}},
                             {"event": {"event": [1, 2.5]}}]})")
            .reply(200, R"({"state": "done", "next": 3, "events": [{"other": 1}]})")
            .reply(200, R"({"state": "done", "events": []})");
        std::vector<std::string> args = {"agent", "tap", "web 1/a", "--kind", "vector"};
        if (json_mode) args.insert(args.end(), {"-o", "json"});
        Outcome r = t.h.run(args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, json_mode ? "{\"component\":\"in\",\"event\":{\"msg\":\"a b\"}}\n{\"event\":[1,2.5]}\nnull\n"
                                   : "{\"msg\":\"a b\"}\n[1,2.5]\nnull\n");
        EXPECT_EQ(t.interrupt.sleeps, std::vector<std::chrono::nanoseconds>{std::chrono::seconds(1)});

        const auto& sent = t.h.requests();
        ASSERT_EQ(sent.size(), 5u);
        EXPECT_EQ(sent[1].method, ApiMethod::POST);
        EXPECT_EQ(sent[1].path, kVectorPath + "/taps");
        EXPECT_EQ(body_of(sent[1]), parsed(R"({"inputs":[],"interval_ms":500,"limit":5,"max_events":null,
                                               "outputs":[],"seconds":10})"));
        EXPECT_EQ(sent[2].path, kVectorPath + "/taps/tap%2F7?after=0");
        EXPECT_EQ(sent[3].path, kVectorPath + "/taps/tap%2F7?after=2");
        EXPECT_EQ(sent[4].path, kVectorPath + "/taps/tap%2F7?after=3");
    }
}

TEST(AgentTap, OptionsGoToTheStartBody) {
    TapRun t;
    t.h.api->reply(200, kElastic).reply(201, R"({"id": "t"})").reply(200, R"({"state": "done"})");
    Outcome r = t.h.run({"agent", "tap", "h", "--of", "x", "--into", "z", "--of", "a,b", "--limit", "100",
                         "--interval-ms", "10000", "--seconds", "0", "--max-events", "4294967295"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(t.interrupt.sleeps.empty());
    EXPECT_EQ(body_of(t.h.requests()[1]), parsed(R"({"inputs":["z"],"interval_ms":10000,"limit":100,
                                                      "max_events":4294967295,"outputs":["x","a,b"],"seconds":0})"));
}

TEST(AgentTap, CursorAndEndOfTheLoop) {
    struct Case {
        std::string name;
        std::vector<std::string> pages;
        std::vector<std::string> after;  // the cursor of each page request
        std::size_t waits;
        int code;
        std::string err;
    };
    const std::string one = R"("events": [{"event": {"event": 1}}])";
    const Case cases[] = {
        // A finished tap whose page does not move the cursor is printed once.
        {"done without next", {"{\"state\": \"done\", " + one + "}"}, {"0"}, 0, 0, ""},
        {"done at the same cursor", {"{\"state\": \"done\", \"next\": 0, " + one + "}"}, {"0"}, 0, 0, ""},
        {"done, cursor moves on",
         {"{\"state\": \"done\", \"next\": 9223372036854775807, " + one + "}", R"({"state": "done", "events": 5})"},
         {"0", "9223372036854775807"}, 0, 0, ""},
        // Unusable cursors keep the old one; a running tap is asked again a second later.
        {"unusable next",
         {"{\"state\": \"queued\", \"next\": 2.0, " + one + "}",
          "{\"state\": \"running\", \"next\": 9223372036854775808, " + one + "}",
          R"({"state": "running", "next": "4"})", R"({"state": "done", "next": -3})"},
         {"0", "0", "0", "0"}, 3, 0, ""},
        {"negative next", {"{\"state\": \"running\", \"next\": -3, " + one + "}", R"({"state": "done"})"},
         {"0", "-3"}, 1, 0, ""},
        {"failed", {R"({"state": "failed", "error": "boom"})"}, {"0"}, 0, 1, "error: tap failed: boom\n"},
        {"numeric state", {"{\"state\": 3, " + one + "}"}, {"0"}, 0, 1, "error: tap ?: the tap did not run\n"},
        {"no state", {R"({"error": 5})"}, {"0"}, 0, 1, "error: tap ?: the tap did not run\n"},
    };
    for (const Case& c : cases) {
        TapRun t;
        t.h.api->reply(200, kElastic).reply(201, R"({"id": 12})");
        for (const std::string& page : c.pages) t.h.api->reply(200, page);
        Outcome r = t.h.run({"agent", "tap", "h"});
        EXPECT_EQ(r.code, c.code) << c.name << "\n" << r.err;
        EXPECT_EQ(r.err, c.err) << c.name;
        EXPECT_EQ(t.interrupt.sleeps.size(), c.waits) << c.name;
        ASSERT_EQ(t.h.requests().size(), 2 + c.after.size()) << c.name;
        for (std::size_t i = 0; i < c.after.size(); ++i) {
            // A start reply without a text id leaves the tap id empty.
            EXPECT_EQ(t.h.requests()[2 + i].path, "/api/v1/agents/ea/taps/?after=" + c.after[i]) << c.name;
        }
        const std::size_t printed = static_cast<std::size_t>(std::count(r.out.begin(), r.out.end(), '\n'));
        EXPECT_EQ(printed, static_cast<std::size_t>(std::count_if(c.pages.begin(), c.pages.end(), [&](const std::string& p) {
                      return p.find(one) != std::string::npos;
                  })))
            << c.name;
    }
}

TEST(AgentTap, RefusedStartAndFailedPage) {
    TapRun t;
    t.h.api->reply(200, kElastic).reply(422, R"({"title": "Unprocessable", "detail": "seconds above tap.maxSeconds"})");
    Outcome r = t.h.run({"agent", "tap", "h", "--seconds", "100000"});
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(t.h.requests().size(), 2u);

    TapRun lost;
    lost.h.api->reply(200, kElastic)
        .reply(201, R"({"id": "t"})")
        .reply(200, R"({"state": "running", "events": [{"event": {"event": "kept"}}]})")
        .reply(500, "<html>oops</html>");
    r = lost.h.run({"agent", "tap", "h"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "\"kept\"\n");
}

// --- actions -------------------------------------------------------------------

TEST(AgentActions, EachActionSendsItsRequestAndSaysWhatHappened) {
    struct Case {
        std::vector<std::string> args;  // after "agent", before the host
        ApiMethod method;
        std::string suffix;
        std::string body;  // "" for none
        std::string reply;
        std::string out;
    };
    const Case cases[] = {
        {{"restart"}, ApiMethod::POST, "/restart", "{}", R"({"id": "r-1"})", "restart requested (r-1)\n"},
        {{"approve"}, ApiMethod::POST, "/approve", R"({"labels": {}})", "", "approved vector agent on web 1/a\n"},
        {{"approve", "env=prod", "env=dev", "zone=a=b"}, ApiMethod::POST, "/approve",
         R"({"labels": {"env": "dev", "zone": "a=b"}})", "", "approved vector agent on web 1/a\n"},
        {{"quarantine", "--reason", "leaked key"}, ApiMethod::POST, "/quarantine", R"({"reason": "leaked key"})", "",
         "quarantined vector agent on web 1/a\n"},
        {{"release"}, ApiMethod::DELETE, "/quarantine", "", "", "released vector agent on web 1/a\n"},
        {{"action", "upgrade"}, ApiMethod::POST, "/actions", R"({"data": {}, "type": "upgrade"})",
         R"({"id": "a-9", "type": "upgrade"})", "queued upgrade action a-9\n"},
        {{"action", "settings", "log_level=debug"}, ApiMethod::POST, "/actions",
         R"({"data": {"log_level": "debug"}, "type": "settings"})", "{}", "queued - action -\n"},
        {{"revoke-credential"}, ApiMethod::POST, "/revoke-credential", "{}", "null",
         "revoked the credential of the vector agent on web 1/a\n"},
        {{"forget"}, ApiMethod::DELETE, "", "", "", "forgot the vector agent on web 1/a\n"},
    };
    for (const Case& c : cases) {
        CommandHarness h;
        h.api->reply(200, kTwoAgents).reply(200, c.reply);
        std::vector<std::string> args = {"agent", c.args.front(), "web 1/a", "--kind", "vector"};
        args.insert(args.end(), c.args.begin() + 1, c.args.end());
        Outcome r = h.run(args);
        EXPECT_EQ(r.code, 0) << c.out << r.err;
        EXPECT_EQ(r.out, c.out);
        ASSERT_EQ(h.requests().size(), 2u) << c.out;
        EXPECT_EQ(h.requests()[1].method, c.method) << c.out;
        EXPECT_EQ(h.requests()[1].path, kVectorPath + c.suffix) << c.out;
        EXPECT_EQ(body_of(h.requests()[1]), c.body.empty() ? Json(nullptr) : parsed(c.body)) << c.out;
    }
}

TEST(AgentActions, SuccessLinesUnderJsonAndWithoutAKind) {
    CommandHarness h;
    h.api->reply(200, kTwoAgents).reply(204, "");
    Outcome r = h.run({"agent", "forget", "H", "--kind", "vector", "-o", "json"});
    EXPECT_EQ(r.out, "{\n  \"message\": \"forgot the vector agent on H\",\n  \"ok\": true\n}\n");

    CommandHarness kindless;
    kindless.api->reply(200, R"({"agents": [{"id": "x"}]})").reply(200, "{}");
    EXPECT_EQ(kindless.run({"agent", "release", "H"}).out, "released - agent on H\n");
}

TEST(AgentActions, AMalformedPairIsReportedAfterTheHostAndBeforeAnyChange) {
    CommandHarness h;
    h.api->reply(200, kTwoAgents);
    Outcome r = h.run({"agent", "approve", "web 1/a", "--kind", "vector", "env=prod", "broken"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "error: expected KEY=VALUE, got broken\n");
    EXPECT_EQ(h.requests().size(), 1u);

    CommandHarness data;
    data.api->reply(200, kElastic);
    r = data.run({"agent", "action", "h", "settings", "=debug"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(data.requests().size(), 1u);

    CommandHarness no_agents;
    no_agents.api->reply(200, R"({"agents": []})");
    r = no_agents.run({"agent", "approve", "h", "broken"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "error: host h has no agents\n");
}

TEST(AgentActions, ARefusalPrintsNothing) {
    CommandHarness h;
    h.api->reply(200, kElastic).reply(409, R"({"title": "Conflict", "detail": "no pending enrollment"})");
    Outcome r = h.run({"agent", "approve", "h"});
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.out, "");
}

// --- diagnostics -----------------------------------------------------------------

TEST(AgentDiagnostics, RequestAndListAskTheElasticAgent) {
    struct Case {
        std::vector<std::string> args;  // after "agent diagnostics"
        ApiMethod method;
        std::string path;
        std::string body;
        std::string out;
    };
    const Case cases[] = {
        {{"request", "h"}, ApiMethod::POST, "/api/v1/agents/ea/actions", R"({"data": {}, "type": "REQUEST_DIAGNOSTICS"})",
         "requested diagnostics d-1 from h\n"},
        {{"request", "h", "--cpu"}, ApiMethod::POST, "/api/v1/agents/ea/actions",
         R"({"data": {"additional_metrics": ["CPU"]}, "type": "REQUEST_DIAGNOSTICS"})",
         "requested diagnostics d-1 from h\n"},
        {{"list", "h"}, ApiMethod::GET, "/api/v1/agents/ea/diagnostics", "",
         "ACTION  STATE  SIZE  REQUESTED             ERROR\n"
         "d-1     ready  2048  2024-05-01T10:00:00Z  -\n"},
    };
    for (const Case& c : cases) {
        CommandHarness h;
        h.api->reply(200, R"({"agents": [{"kind": "vector", "id": "v"}, {"kind": "elastic-agent", "id": "ea"}]})")
            .reply(200, R"({"id": "d-1", "items": [{"action_id": "d-1", "state": "ready", "size": 2048,
                                                   "requested_at": "2024-05-01T10:00:00.25Z"}]})");
        Outcome r = h.run(with({"agent", "diagnostics"}, c.args));
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        ASSERT_EQ(h.requests().size(), 2u);
        EXPECT_EQ(h.requests()[1].method, c.method);
        EXPECT_EQ(h.requests()[1].path, c.path);
        EXPECT_EQ(body_of(h.requests()[1]), c.body.empty() ? Json(nullptr) : parsed(c.body));
    }

    CommandHarness telegraf_only;
    telegraf_only.api->reply(200, R"({"agents": [{"kind": "telegraf", "id": "t"}]})");
    Outcome r = telegraf_only.run({"agent", "diagnostics", "list", "h"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "error: host h has no elastic-agent agent\n");
}

mode_t mode_of(const std::filesystem::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

std::vector<std::string> names_in(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

const std::string kBundleList = R"({"items": [
    {"action_id": "other", "file_name": "other.zip"},
    {"action_id": "a/1", "file_name": "../../evil.zip"},
    {"action_id": "d-2", "file_name": "bundle-d2.zip"},
    {"action_id": "d-2", "file_name": "second.zip"},
    {"action_id": "d-3"}]})";

TEST(AgentDiagnostics, DownloadSavesTheBundlePrivatelyUnderAPlainName) {
    TempDir dir;
    const std::filesystem::path cwd = dir / "work";
    std::filesystem::create_directories(cwd);
    struct Case {
        std::vector<std::string> args;  // after "download h"
        std::string bundle_path;
        std::filesystem::path file;
    };
    const Case cases[] = {
        // The server's name is used only when it cannot leave the directory.
        {{"a/1"}, "/api/v1/agents/ea/diagnostics/a%2F1/bundle", cwd / "elastic-agent-diagnostics.zip"},
        {{"d-2"}, "/api/v1/agents/ea/diagnostics/d-2/bundle", cwd / "bundle-d2.zip"},
        {{"d-3"}, "/api/v1/agents/ea/diagnostics/d-3/bundle", cwd / "elastic-agent-diagnostics.zip"},
        {{"d-2", "--out", "../out.zip"}, "/api/v1/agents/ea/diagnostics/d-2/bundle", dir / "out.zip"},
        {{"d-2", "--out", (dir / "abs.zip").string()}, "/api/v1/agents/ea/diagnostics/d-2/bundle", dir / "abs.zip"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(c.file);
        CommandHarness h;
        h.cwd = cwd;
        h.api->reply(200, kElastic).reply(200, kBundleList).reply(200, std::string("PK\x03\x04\0zip", 8));
        Outcome r = h.run(with({"agent", "diagnostics", "download", "h"}, c.args));
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "wrote " + c.file.string() + " (8 bytes)\n");
        ASSERT_EQ(h.requests().size(), 3u);
        EXPECT_EQ(h.requests()[1].path, "/api/v1/agents/ea/diagnostics");
        EXPECT_EQ(h.requests()[2].path, c.bundle_path);
        EXPECT_EQ(TempDir::read(c.file), std::string("PK\x03\x04\0zip", 8));
        EXPECT_EQ(mode_of(c.file), 0600u) << c.file;
    }
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"abs.zip", "out.zip", "work"}));
    EXPECT_EQ(names_in(cwd), (std::vector<std::string>{"bundle-d2.zip", "elastic-agent-diagnostics.zip"}));

    // An existing file is replaced; under --output json the result is an object.
    CommandHarness h;
    h.cwd = cwd;
    h.api->reply(200, kElastic).reply(200, kBundleList).reply(200, "new");
    Outcome r = h.run({"agent", "diagnostics", "download", "h", "d-2", "-o", "json"});
    EXPECT_EQ(parsed(r.out), Json({{"file", (cwd / "bundle-d2.zip").string()}, {"size", 3}}));
    EXPECT_EQ(TempDir::read(cwd / "bundle-d2.zip"), "new");
}

TEST(AgentDiagnostics, AFailedDownloadLeavesNoFile) {
    TempDir dir;
    struct Case {
        std::string name;
        std::vector<std::string> args;  // after "download h"
        std::vector<std::pair<int, std::string>> replies;  // after the host
        int code;
        std::size_t requests;
    };
    const Case cases[] = {
        {"unknown action", {"x"}, {{200, kBundleList}}, 2, 2},
        {"no items", {"d-2"}, {{200, R"({"items": {}})"}}, 2, 2},
        {"refused bundle", {"d-2"}, {{200, kBundleList}, {500, "<html>Internal Server Error</html>"}}, 1, 3},
        // A --out that cannot be written is refused before the server records a download.
        {"missing directory", {"d-2", "--out", "no/such/dir.zip"}, {}, 1, 0},
        {"a directory", {"d-2", "--out", "."}, {}, 1, 0},
    };
    for (const Case& c : cases) {
        CommandHarness h;
        h.cwd = dir.path();
        h.api->reply(200, kElastic);
        for (const auto& [status, body] : c.replies) h.api->reply(static_cast<std::uint16_t>(status), body);
        Outcome r = h.run(with({"agent", "diagnostics", "download", "h"}, c.args));
        EXPECT_EQ(r.code, c.code) << c.name << "\n" << r.err;
        EXPECT_EQ(h.requests().size(), c.requests) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_TRUE(names_in(dir.path()).empty()) << c.name;
    }
    CommandHarness h;
    h.cwd = dir.path();
    h.api->reply(200, kElastic).reply(200, kBundleList);
    EXPECT_EQ(h.run({"agent", "diagnostics", "download", "h", "x"}).err, "error: no diagnostics request x on h\n");
    EXPECT_EQ(h.run({"agent", "diagnostics", "download", "h", "x", "--out", "a/b.zip"}).err,
              "error: writing " + (dir / "a/b.zip").string() + ": No such file or directory\n");
}

TEST(AgentDiagnostics, ServerFileNamesMustBeOnePlainName) {
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {"bundle 1.zip", "bundle 1.zip"},
        {"..zip", "..zip"},
        {std::nullopt, "elastic-agent-diagnostics.zip"},
        {"", "elastic-agent-diagnostics.zip"},
        {".", "elastic-agent-diagnostics.zip"},
        {"..", "elastic-agent-diagnostics.zip"},
        {"../../evil.zip", "elastic-agent-diagnostics.zip"},
        {"/etc/cron.d/x", "elastic-agent-diagnostics.zip"},
        {"a\\b.zip", "elastic-agent-diagnostics.zip"},
        {std::string("a\0b", 3), "elastic-agent-diagnostics.zip"},
        {"a\x1b[2Jb.zip", "elastic-agent-diagnostics.zip"},
        {"a\x7f.zip", "elastic-agent-diagnostics.zip"},
    };
    for (const auto& [name, expected] : cases) {
        std::optional<std::string_view> view;
        if (name) view = *name;
        EXPECT_EQ(bundle_file_name(view), expected) << name.value_or("(none)");
    }
}

}  // namespace
}  // namespace wm::commands
