// agents, hosts, placements and host: the requests each command line sends,
// what reaches standard output, and the exit codes.

#include <gtest/gtest.h>

#include "command_harness.hpp"
#include "wm/core/quoted.hpp"
#include "wm/output/fleet_printers.hpp"

namespace wm::commands {
namespace {

using testing::body_of;
using testing::CommandHarness;
using testing::Outcome;

struct RequestCase {
    std::vector<std::string> args;
    std::string path;
};

TEST(FleetRequests, ListingCommandsSendTheirQueries) {
    const RequestCase cases[] = {
        {{"agents"}, "/api/v1/agents?limit=1000"},
        {{"agents", "--kind", "vector,telegraf", "--kind", "logstash", "--sync", "out_of_sync", "--sort",
          "-last_seen_at"},
         "/api/v1/agents?kind=vector%2Ctelegraf%2Clogstash&sync=out_of_sync&sort=-last_seen_at&limit=1000"},
        {{"agents", "--selector", "stage in (prod),!decommissioned"},
         "/api/v1/agents?selector=stage+in+%28prod%29%2C%21decommissioned&limit=1000"},
        {{"agents", "--kind", "vector", "--kind", "vector,alloy"}, "/api/v1/agents?kind=vector%2Cvector%2Calloy&limit=1000"},
        {{"agents", "--sync-reason", "reload_failed,watcher_stalled", "--health", "degraded", "--version", "1.2"},
         "/api/v1/agents?health=degraded&sync_reason=reload_failed%2Cwatcher_stalled&version=1.2&limit=1000"},
        {{"agents", "summary", "--by", "health,version", "--kind", "vector"},
         "/api/v1/agents/summary?group_by=health%2Cversion&kind=vector"},
        {{"agents", "summary", "--kind", "vector", "--by", "health", "--by", "zone", "--selector", "env=prod"},
         "/api/v1/agents/summary?group_by=health%2Czone&selector=env%3Dprod&kind=vector"},
        {{"agents", "pipelines"}, "/api/v1/agents/pipelines?measure=errors&minutes=60&limit=20"},
        {{"agents", "pipelines", "--kind", "vector", "--selector", "env=prod"},
         "/api/v1/agents/pipelines?measure=errors&minutes=60&kind=vector&selector=env%3Dprod&limit=20"},
        {{"agents", "pipelines", "--measure", "buffer_bytes", "--minutes", "1440", "--limit", "100"},
         "/api/v1/agents/pipelines?measure=buffer_bytes&minutes=1440&limit=100"},
        {{"hosts"}, "/api/v1/hosts?limit=1000"},
        {{"hosts", "--kind", "pod", "--sort", "-last_seen_at"}, "/api/v1/hosts?kind=pod&sort=-last_seen_at&limit=1000"},
        {{"hosts", "--kind", "SERVER", "--sort", "-name"}, "/api/v1/hosts?kind=SERVER&sort=-name&limit=1000"},
        {{"hosts", "--selector", "stage in (prod),!decommissioned"},
         "/api/v1/hosts?selector=stage+in+%28prod%29%2C%21decommissioned&limit=1000"},
        {{"placements"}, "/api/v1/placements"},
    };
    for (const RequestCase& c : cases) {
        CommandHarness h;
        h.api->reply(200, R"({"items": []})");
        Outcome r = h.run(c.args);
        EXPECT_EQ(r.code, 0) << c.path << "\n" << r.err;
        ASSERT_EQ(h.requests().size(), 1u) << c.path;
        EXPECT_EQ(h.requests()[0].method, api::ApiMethod::GET);
        EXPECT_EQ(h.requests()[0].path, c.path);
        EXPECT_FALSE(h.requests()[0].body.has_value());
    }
}

TEST(FleetRequests, LocalMistakesSendNothing) {
    struct Case {
        std::vector<std::string> args;
        std::string err;  // part of standard error
    };
    const Case cases[] = {
        {{"agents", "--selector", "a in (b"}, "error: invalid selector: "},
        {{"agents", "summary", "--by", "health", "--selector", "!"}, "error: invalid selector: "},
        {{"agents", "pipelines", "--selector", "in in in"}, "error: invalid selector: "},
        {{"hosts", "--selector", "x in ("}, "error: invalid selector: "},
        {{"agents", "--kind", "vector,nope"}, "nope"},
        {{"agents", "--kind", "Vector"}, "Vector"},
        {{"agents", "--kind", "vector", "summary", "--by", "health"}, "summary"},
        {{"agents", "--sort", "name", "pipelines"}, "pipelines"},
        {{"agents", "summary"}, "--by"},
        {{"agents", "summary", "--by", "health", "--kind", "vector,alloy"}, "vector,alloy"},
        {{"agents", "pipelines", "--minutes", "4"}, "4"},
        {{"agents", "pipelines", "--minutes", "ten"}, "ten"},
        {{"agents", "pipelines", "--limit", "0"}, "0"},
        {{"agents", "pipelines", "--limit", "101"}, "101"},
        {{"agents", "pipelines", "--measure", "latency"}, "latency"},
        {{"agents", "pipelines", "--kind", "alloy"}, "alloy"},
        {{"host"}, "Usage"},
        {{"host", "show"}, "HOST"},
        {{"host", "label", "web-1"}, "LABELS"},
        {{"host", "owner", "--selector", "env=prod"}, "--team"},
        {{"host", "owner", "--selector", "env=prod", "--team", "ops", "--none"}, "--none"},
        {{"host", "owner", "--team", "ops"}, "--selector"},
        {{"host", "set-availability", "web-1", "sometimes"}, "always_on"},
    };
    for (const Case& c : cases) {
        CommandHarness h;
        Outcome r = h.run(c.args);
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        EXPECT_EQ(r.code, 2) << line << r.err;
        EXPECT_TRUE(h.requests().empty()) << line;
        EXPECT_EQ(r.out, "") << line;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << line << "\n" << r.err;
    }
}

TEST(FleetRequests, AgentsFollowEveryPageAndPrintTheTable) {
    CommandHarness h;
    h.api->reply(200, R"({"items": [{"host_name": "web-1", "kind": "vector", "version": "0.38.0", "health": "healthy",
                          "sync": "out_of_sync", "sync_reason": "reload_failed", "desired": {"revision": 12},
                          "applied": {"revision": 11}, "pending_approval": true, "quarantined": true}],
                          "next_cursor": "p/2"})");
    h.api->reply(200, R"({"items": [{"host_name": "db-1", "kind": "telegraf", "applied": {"revision": "x"}}],
                          "next_cursor": null, "total": 2})");
    Outcome r = h.run({"agents", "--kind", "vector,telegraf"});
    EXPECT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(h.requests().size(), 2u);
    EXPECT_EQ(h.requests()[1].path, "/api/v1/agents?kind=vector%2Ctelegraf&limit=1000&cursor=p%2F2");
    EXPECT_EQ(r.out,
              "HOST   KIND      VERSION  HEALTH   SYNC                         DESIRED  APPLIED  FLAGS\n"
              "web-1  vector    0.38.0   healthy  out_of_sync (reload_failed)  r12      r11      "
              "pending-approval,quarantined\n"
              "db-1   telegraf  -        -        -                            -        -        -\n");
}

TEST(FleetRequests, JsonModePrintsTheMergedListing) {
    CommandHarness h;
    h.api->reply(200, R"({"items": [{"id": "a"}], "next_cursor": "2"})");
    h.api->reply(200, R"({"items": [{"id": "b"}], "next_cursor": null, "total": 2})");
    Outcome r = h.run({"-o", "json", "hosts"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(json::parse(r.out).value(), json::parse(R"({"items": [{"id": "a"}, {"id": "b"}], "next_cursor": null,
                                                           "total": 2})").value());
}

TEST(FleetRequests, EmptyListsPrintTheHeaderAlone) {
    CommandHarness h;
    h.api->reply(200, R"({"items": []})").reply(200, "{}").reply(200, "null").reply(200, "{}");
    EXPECT_EQ(h.run({"agents"}).out, "HOST  KIND  VERSION  HEALTH  SYNC  DESIRED  APPLIED  FLAGS\n");
    EXPECT_EQ(h.run({"hosts"}).out, "NAME  KIND  OWNER  LAST SEEN  LABELS\n");
    EXPECT_EQ(h.run({"placements"}).out, "PLACEMENT  OWNER  LABEL  SPREAD  PICKED  SHORTFALL  HOSTS\n");
    EXPECT_EQ(h.run({"agents", "summary", "--by", "health"}).out, "HEALTH  AGENTS\ntotal: -\n");
}

TEST(FleetRequests, RefusedRequestsEndWithTheirExitCode) {
    for (std::uint16_t status : {409, 412, 422, 404, 403}) {
        CommandHarness h;
        // A failure on the second page ends the whole listing before anything is printed.
        h.api->reply(200, R"({"items": [{"host_name": "a"}], "next_cursor": "2"})");
        h.api->reply(status, R"({"code": "nope", "title": "Refused", "detail": "no such page"})");
        Outcome r = h.run({"agents"});
        EXPECT_EQ(r.code, status == 404 || status == 403 ? 1 : 3) << status;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "error: " + std::to_string(status) + " no such page (nope)\n");
    }
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"host", "label", "h", "a=b"},
                                               {"host", "set-availability", "h", "intermittent"},
                                               {"host", "owner", "--selector", "a=b", "--none"},
                                               {"host", "forget", "h"},
                                               {"placements"}}) {
        CommandHarness h;
        h.api->reply(422, R"({"title": "Unprocessable"})");
        Outcome r = h.run(args);
        EXPECT_EQ(r.code, 3) << args[0] << " " << args[1];
        EXPECT_EQ(r.out, "");
    }
}

TEST(FleetRequests, EveryListingPrintsNothingWhenALaterPageFails) {
    // Each listing command, table and JSON: the first page is good, the
    // second is refused or is not a page at all.
    const std::vector<std::vector<std::string>> listings = {
        {"agents"},         {"hosts"},       {"runner", "list", "--group", "pool"}, {"monitor", "list"},
        {"environment", "list"}, {"user", "list"}, {"team", "list"}, {"rollout", "list"},
        {"secret", "deliveries", "db"}, {"test", "list"}, {"test", "runs", "t"}};
    struct Failure {
        std::uint16_t status;
        std::string body, err;
    };
    const Failure failures[] = {
        {500, R"({"title": "Broken"})", "error: 500 Broken\n"},
        {200, "<html>sign in</html>", "error: page 2 of "},
        {200, R"({"items": [], "next_cursor": "p2"})", "error: the server repeated page cursor \"p2\"\n"},
    };
    for (const auto& args : listings) {
        for (bool json_mode : {false, true}) {
            for (const Failure& failure : failures) {
                CommandHarness h;
                h.api->reply(200, R"({"items": [{"name": "a", "host_name": "a", "id": "1"}], "next_cursor": "p2"})");
                h.api->reply(failure.status, failure.body);
                std::vector<std::string> line = args;
                if (json_mode) line.insert(line.begin(), {"-o", "json"});
                Outcome r = h.run(line);
                EXPECT_NE(r.code, 0) << line[json_mode ? 2 : 0] << " " << failure.body;
                EXPECT_EQ(r.out, "") << line[json_mode ? 2 : 0] << " " << failure.body;
                EXPECT_EQ(r.err.substr(0, failure.err.size()), failure.err) << r.err;
            }
        }
    }
}

TEST(FleetRequests, AWriteFailureIsTheCommandsError) {
    CommandHarness h;
    h.closed_stdout = true;
    h.api->reply(200, R"({"items": []})");
    Outcome r = h.run({"hosts"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("error: "), std::string::npos);
}

TEST(FleetOutput, SummaryAndPipelinesTables) {
    CommandHarness h;
    h.api->reply(200, R"({"groups": [{"key": {"owner": "ops", "stage": "prod"}, "count": 3},
                                     {"key": {"owner": "web"}, "count": 12}], "total": 15})");
    EXPECT_EQ(h.run({"agents", "summary", "--by", "owner,stage"}).out,
              "OWNER  STAGE  AGENTS\n"
              "ops    prod   3\n"
              "web    -      12\n"
              "total: 15\n");
    h.api->reply(200, R"({"groups": [{"key": {"label.team": "é"}, "count": 1}], "total": 1})");
    EXPECT_EQ(h.run({"agents", "summary", "--by", "label.team"}).out, "LABEL.TEAM  AGENTS\né           1\ntotal: 1\n");
    h.api->reply(200, R"({"items": [{"agent": {"host_name": "h1", "kind": "vector", "health": "degraded"},
                                     "value": 42.5, "component_id": "sink_es"}, {"value": null}],
                          "history_status": "complete", "total": 7})");
    EXPECT_EQ(h.run({"agents", "pipelines"}).out,
              "HOST  KIND    HEALTH    VALUE  COMPONENT\n"
              "h1    vector  degraded  42.5   sink_es\n"
              "-     -       -         -      -\n"
              "history: complete, agents: 7\n");
}

TEST(FleetOutput, HostsAndPlacementsTables) {
    CommandHarness h;
    h.api->reply(200, R"({"items": [{"name": "web-1", "kind": "server", "last_seen_at": "2024-05-01T12:34:56.789Z",
                                     "labels": {"env": "prod", "tier": "web"}}]})");
    EXPECT_EQ(h.run({"hosts"}).out,
              "NAME   KIND    OWNER  LAST SEEN             LABELS\n"
              "web-1  server  -      2024-05-01T12:34:56Z  env=prod,tier=web\n");
    h.api->reply(200, R"({"items": [
        {"name": "edge", "owner": "ops", "label": "zone", "groups": [
            {"spread_value": "a", "count": 5, "hosts": ["h1", "h2", "h3"]},
            {"spread_value": "b", "count": 3, "hosts": ["h1", "h2", "h3", "h4", "h5"]},
            {"spread_value": "c", "hosts": ["h1", "h2", "h3"]},
            {"spread_value": "d", "count": 2.0},
            {"spread_value": "e", "count": -4, "hosts": "h9"}]},
        {"name": "none"},
        {"name": "empty", "groups": []}]})");
    EXPECT_EQ(h.run({"placements"}).out,
              "PLACEMENT  OWNER  LABEL  SPREAD  PICKED  SHORTFALL  HOSTS\n"
              "edge       ops    zone   a       3/5     2          h1,h2,h3\n"
              "edge       ops    zone   b       5/3     0          h1,h2,h3,h4,h5\n"
              "edge       ops    zone   c       3/0     0          h1,h2,h3\n"
              "edge       ops    zone   d       0/0     0          -\n"
              "edge       ops    zone   e       0/-4    0          h9\n");
}

TEST(HostCommand, ShowSendsTwoRequestsAndPrintsTheDetail) {
    CommandHarness h;
    h.api->reply(200, R"({"name": "rack 7/a", "kind": "server", "availability": "always_on",
                          "last_seen_at": "2024-05-01T12:34:56.5Z",
                          "label_sources": [{"key": "env", "value": "prod", "source": "manual", "effective": true}],
                          "agents": [{"host_name": "rack 7/a", "kind": "vector", "applied": {"revision": 3}}]})");
    h.api->reply(200, R"({"items": [{"path": "layers/base.toml", "kind": "Layer", "agent_kind": "vector",
                                     "precedence": 10}]})");
    Outcome r = h.run({"host", "show", "rack 7/a"});
    EXPECT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(h.requests().size(), 2u);
    EXPECT_EQ(h.requests()[0].path, "/api/v1/hosts/rack%207%2Fa");
    EXPECT_EQ(h.requests()[1].path, "/api/v1/spec/revisions/latest/files?matches_host=rack+7%2Fa");
    EXPECT_EQ(r.out,
              "name:         rack 7/a\n"
              "kind:         server\n"
              "availability: always_on\n"
              "owner:        -\n"
              "last seen:    2024-05-01T12:34:56Z\n"
              "\nlabels:\n"
              "  KEY  VALUE  SOURCE  EFFECTIVE\n"
              "  env  prod   manual  yes\n"
              "\nagents:\n"
              "  HOST      KIND    VERSION  HEALTH  SYNC  DESIRED  APPLIED  FLAGS\n"
              "  rack 7/a  vector  -        -       -     -        r3       -\n"
              "\nmatching spec objects:\n"
              "  PATH              KIND   AGENT KIND  PRECEDENCE\n"
              "  layers/base.toml  Layer  vector      10\n");
}

TEST(HostCommand, ShowInJsonAndOnFailure) {
    CommandHarness h;
    h.api->reply(200, R"({"name": "h"})").reply(200, R"({"items": []})");
    Outcome r = h.run({"host", "show", "h", "-o", "json"});
    EXPECT_EQ(json::parse(r.out).value(), json::parse(R"({"files": {"items": []}, "host": {"name": "h"}})").value());

    CommandHarness failing;
    failing.api->reply(404, R"({"title": "Not Found"})");
    r = failing.run({"host", "show", "h"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(failing.requests().size(), 1u);
    EXPECT_EQ(r.out, "");
}

TEST(HostCommand, LabelChangesBecomeTheManualLabelsBody) {
    struct Case {
        std::vector<std::string> labels;
        std::string body;
    };
    const Case cases[] = {
        {{"env=prod", "tier-"}, R"({"manual_labels": {"env": "prod", "tier": null}})"},
        {{"url=a=b", "note="}, R"({"manual_labels": {"note": "", "url": "a=b"}})"},
        {{"a=1", "a-"}, R"({"manual_labels": {"a": null}})"},
        {{"a-=b", "c=d-"}, R"({"manual_labels": {"a-": "b", "c": "d-"}})"},
        {{"-"}, R"({"manual_labels": {"": null}})"},
    };
    for (const Case& c : cases) {
        CommandHarness h;
        h.api->reply(200, R"({"name": "web 1", "labels": {"env": "prod", "zone": "a"}})");
        std::vector<std::string> args = {"host", "label", "web 1"};
        args.insert(args.end(), c.labels.begin(), c.labels.end());
        Outcome r = h.run(args);
        EXPECT_EQ(r.code, 0) << c.body << r.err;
        ASSERT_EQ(h.requests().size(), 1u);
        EXPECT_EQ(h.requests()[0].method, api::ApiMethod::PATCH);
        EXPECT_EQ(h.requests()[0].path, "/api/v1/hosts/web%201");
        EXPECT_EQ(body_of(h.requests()[0]), json::parse(c.body).value());
        EXPECT_EQ(r.out, "web 1: env=prod,zone=a\n");
    }
}

TEST(HostCommand, AMalformedLabelSendsNothing) {
    for (const std::string& bad : {std::string("broken"), std::string(""), std::string("tab\there")}) {
        CommandHarness h;
        Outcome r = h.run({"host", "label", "web-1", "env=prod", bad});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(h.requests().empty());
        EXPECT_EQ(r.err, "error: expected KEY=VALUE or KEY-, got " + wm::quoted(bad) + "\n");
    }
    EXPECT_EQ(wm::quoted(std::string("tab\there")), "\"tab\\there\"");
}

TEST(HostCommand, ForgetOwnerAndAvailability) {
    CommandHarness h;
    h.api->reply(204, "").reply(200, R"({"deleted": true})");
    EXPECT_EQ(h.run({"host", "forget", "a/b"}).out, "forgot host a/b\n");
    EXPECT_EQ(h.requests()[0].method, api::ApiMethod::DELETE);
    EXPECT_EQ(h.requests()[0].path, "/api/v1/hosts/a%2Fb");
    EXPECT_EQ(json::parse(h.run({"host", "forget", "x", "-o", "json"}).out).value(),
              json::parse(R"({"message": "forgot host x", "ok": true})").value());

    h.api->reply(200, R"({"hosts": ["a", "b", 7]})").reply(200, R"({"hosts": []})");
    Outcome r = h.run({"host", "owner", "--selector", "stage in (prod", "--none"});
    EXPECT_EQ(r.out, "owner changed on 2 host(s)\n  a\n  b\n");
    EXPECT_EQ(h.requests()[2].method, api::ApiMethod::POST);
    EXPECT_EQ(h.requests()[2].path, "/api/v1/hosts/owner");
    EXPECT_EQ(body_of(h.requests()[2]), json::parse(R"({"owner": null, "selector": "stage in (prod"})").value());
    r = h.run({"host", "owner", "--selector", "env=prod", "--team", "ops"});
    EXPECT_EQ(r.out, "owner changed on 0 host(s)\n");
    EXPECT_EQ(body_of(h.requests()[3]), json::parse(R"({"owner": "ops", "selector": "env=prod"})").value());

    h.api->reply(200, R"({"name": "h", "availability": "intermittent"})");
    EXPECT_EQ(h.run({"host", "set-availability", "h", "intermittent"}).out, "h: intermittent\n");
    EXPECT_EQ(h.requests()[4].method, api::ApiMethod::PATCH);
    EXPECT_EQ(body_of(h.requests()[4]), json::parse(R"({"availability": "intermittent"})").value());
}

// The agent views share the fleet printers; their commands come with the agent family.
TEST(FleetPrinters, AgentViews) {
    output::OutputContext ctx;
    auto out = std::make_unique<output::StringWriter>();
    output::StringWriter* text = out.get();
    ctx.stdout_writer = std::move(out);
    ctx.stderr_writer = std::make_unique<output::StringWriter>();

    output::print_agent_live(ctx, json::parse(R"({"state": "done", "result": {"version": "1.0", "components": [
        {"component_id": "in", "on_type": "source", "metrics": {"received_events_total": 5, "sent_events_total": 4},
         "outputs": [{"output_id": "a", "sent_events_total": 3}, {"output_id": "b"}]},
        {"component_id": "out", "on_type": "sink"}, 7]}})").value());
    EXPECT_EQ(text->text,
              "state:   done\n"
              "version: 1.0\n"
              "error:   -\n"
              "ID   TYPE    RECEIVED  SENT  OUTPUTS\n"
              "in   source  5         4     a=3 b=null\n"
              "out  sink    -         -     -\n"
              "-    -       -         -     -\n");
    text->text.clear();
    output::print_agent_config(ctx, json::parse(R"({"content": "a = 1"})").value());
    output::print_agent_config(ctx, json::parse(R"({"content": 5})").value());
    EXPECT_EQ(text->text, "a = 1");
    text->text.clear();
    output::print_agent_pipeline(ctx, json::parse(R"({"artifact_hash": "abc", "topology": {
        "components": [{"id": "c1", "section": "sources", "component_type": "file"}],
        "edges": [{"source": "c1", "target": "c2"}]}})").value());
    EXPECT_EQ(text->text,
              "artifact:      abc\n"
              "history:       -\n"
              "latest sample: -\n"
              "ID  SECTION  TYPE  INSTANCE\n"
              "c1  sources  file  -\n"
              "\nedges:\n"
              "SOURCE  OUTPUT  TARGET\n"
              "c1      -       c2\n");
    text->text.clear();
    output::print_agent_diagnostics_written(ctx, json::parse(R"({"file": "/tmp/b.zip"})").value());
    output::print_agent_action_queued(ctx, json::parse(R"({"type": "settings", "id": "q1"})").value());
    output::print_agent_diagnostics_requested(ctx, json::parse(R"({"id": "d1"})").value(), "web 1");
    EXPECT_EQ(text->text, "wrote /tmp/b.zip (null bytes)\nqueued settings action q1\nrequested diagnostics d1 from web 1\n");
}

}  // namespace
}  // namespace wm::commands
