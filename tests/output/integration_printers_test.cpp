#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "printed.hpp"
#include "wm/core/json.hpp"
#include "wm/output/integration_printers.hpp"
#include "wm/output/io.hpp"
#include "wm/output/reply_printers.hpp"

namespace wm::output {
namespace {

Json parse(std::string_view text) { return json::parse(text).value(); }

const char* const kEmptyRunSummary =
    "run:      -\n"
    "state:    -\n"
    "error:    -\n"
    "exceeded: -\n"
    "approver: -\n"
    "created:  -\n";

TEST(ConnectionPrinters, ListShowsTheLastRunsStateAndWhetherARunIsHeld) {
    const Json reply = parse(R"({"items": [
        {"name": "cmdb", "kind": "servicenow", "label_keys": ["env", "team"], "enabled": true,
         "last_run": {"state": "held"}, "held_run": {"id": "r2"}},
        {"name": "ldap", "kind": "directory", "label_keys": [], "enabled": false, "last_run": {"id": "r1"}}]})");
    EXPECT_EQ(printed([&](auto& ctx) { print_connection_list(ctx, reply); }),
              "NAME  KIND        KEYS      ENABLED  LAST RUN  HELD\n"
              "cmdb  servicenow  env,team  yes      held      yes\n"
              "ldap  directory   -         no       -         no\n");
    // The computed cells never reach the JSON output.
    EXPECT_EQ(parse(printed([&](auto& ctx) { print_connection_list(ctx, reply); }, true)), reply);
}

TEST(ConnectionPrinters, DetailShowsAHeldRunThatIsAlsoTheLastRunOnce) {
    const Json connection = parse(R"({"name": "cmdb", "kind": "servicenow",
        "config": {"url": "https://cmdb", "batch": 50}, "credential_set": true, "credential": "s3cr3t",
        "label_keys": ["env"], "enabled": true,
        "held_run": {"id": "r2", "state": "held", "exceeded": ["hosts_changed"], "approver": "ops",
                     "created_at": "2026-01-02T03:04:05.678Z", "effect": {"records": 3}},
        "last_run": {"id": "r2", "state": "held"}})");
    EXPECT_EQ(printed([&](auto& ctx) { print_connection_detail(ctx, connection); }),
              "connection: cmdb\n"
              "kind:       servicenow\n"
              "config:     {\"batch\":50,\"url\":\"https://cmdb\"}\n"
              "credential: set\n"
              "label keys: env\n"
              "limits:     null\n"
              "enabled:    yes\n"
              "\n"
              "held run:\n"
              "run:      r2\n"
              "state:    held\n"
              "error:    -\n"
              "exceeded: hosts_changed\n"
              "approver: ops\n"
              "created:  2026-01-02T03:04:05.678Z\n"
              "records:             3\n"
              "matched:             -\n"
              "hosts created:       -\n"
              "hosts changed:       -\n"
              "hosts losing labels: -\n"
              "agents changed:      - of -\n"
              "keys changed:        -\n"
              "sensitive keys:      -\n"
              "members added:       -\n"
              "members removed:     -\n"
              "members pending:     -\n");
}

TEST(ConnectionPrinters, DetailBlocksFollowTheRunsPresent) {
    struct Case {
        const char* runs;
        bool held_block, last_block;
    };
    const Case cases[] = {
        {R"("last_run": {"id": "r1"})", false, true},
        {R"("held_run": {"id": "r2"}, "last_run": {"id": "r1"})", true, true},
        {R"("held_run": {"state": "held"}, "last_run": {"state": "ok"})", true, false},  // both ids null
        {R"("held_run": "r2", "last_run": 7)", false, false},
        {R"("credential_set": "yes")", false, false},
    };
    for (const Case& c : cases) {
        const Json connection = parse(std::string("{") + c.runs + "}");
        std::string text = printed([&](auto& ctx) { print_connection_detail(ctx, connection); });
        EXPECT_EQ(text.find("held run:") != std::string::npos, c.held_block) << c.runs;
        EXPECT_EQ(text.find("last run:") != std::string::npos, c.last_block) << c.runs;
        // Only the boolean true counts as a credential; never the credential itself.
        EXPECT_NE(text.find("credential: \u2013\n"), std::string::npos) << c.runs;
    }
}

TEST(ConnectionPrinters, RunsTakeHostsAndAgentsFromTheEffect) {
    const Json reply = parse(R"({"items": [
        {"id": "r2", "trigger": "schedule", "state": "held", "exceeded": ["hosts_changed", "agents_changed"],
         "created_at": "2026-01-02T03:04:05.678+01:00", "effect": {"hosts_changed": 40, "agents_changed": 12}},
        {"id": "r1", "trigger": "manual", "state": "applied"}]})");
    EXPECT_EQ(printed([&](auto& ctx) { print_connection_runs(ctx, reply); }),
              "ID  TRIGGER   STATE    HOSTS  AGENTS  EXCEEDED                      CREATED\n"
              "r2  schedule  held     40     12      hosts_changed,agents_changed  2026-01-02T02:04:05Z\n"
              "r1  manual    applied  -      -       -                             -\n");
}

TEST(ReplyPrinters, IdAndJson) {
    EXPECT_EQ(printed([](auto& ctx) { print_reply_id(ctx, parse(R"({"id": "op\u001b1"})")); }), "op\\x1b1\n");
    EXPECT_EQ(printed([](auto& ctx) { print_reply_id(ctx, parse(R"({"id": 7})")); }), "\n");
    EXPECT_EQ(printed([](auto& ctx) { print_reply_id(ctx, parse(R"({"id": 7})")); }, true), "{\n  \"id\": 7\n}\n");
    const Json reply = parse(R"({"stack": {"b": 1, "a": [true]}})");
    const std::string table = printed([&](auto& ctx) { print_reply_as_json(ctx, reply); });
    EXPECT_EQ(table, "{\n  \"stack\": {\n    \"a\": [\n      true\n    ],\n    \"b\": 1\n  }\n}\n");
    EXPECT_EQ(printed([&](auto& ctx) { print_reply_as_json(ctx, reply); }, true), table);
}

TEST(PushPrinters, WouldBeHeldLineFollowsTheEffect) {
    const Json reply = parse(R"({"effect": {"records": 2, "matched": 1}, "exceeded": ["hosts_changed"]})");
    const std::string text = printed([&](auto& ctx) { print_push_effect(ctx, reply, true); });
    EXPECT_TRUE(text.starts_with("records:             2\nmatched:             1\n")) << text;
    EXPECT_TRUE(text.ends_with("members pending:     -\nwould be held: exceeds hosts_changed (decided by -)\n"))
        << text;
    EXPECT_EQ(printed([&](auto& ctx) { print_push_effect(ctx, reply, false); }).find("would be held"),
              std::string::npos);
    EXPECT_TRUE(printed([&](auto& ctx) { print_targets_push_result(ctx, Json()); }).starts_with(kEmptyRunSummary));
}

TEST(TargetPrinters, ShowLaysOutAttributesSortedByBytes) {
    const Json reply = parse(R"({"name": "edge", "owner": "ops", "source": "push", "version": {"version": 4},
        "total": 2, "uses": ["snmp"], "held_run": null,
        "targets": [{"key": "a", "address": "10.0.0.1", "name": "sw-a", "attrs": {"rack": "r1"}},
                    {"key": "b", "address": "10.0.0.2", "attrs": {"Zone": "eu", "rack": "r2"}}]})");
    EXPECT_EQ(printed([&](auto& ctx) { print_targets_detail(ctx, reply, false); }),
              "name:       edge\n"
              "owner:      ops\n"
              "source:     push\n"
              "connection: -\n"
              "version:    4\n"
              "targets:    2\n"
              "uses:       snmp\n"
              "held run:   -\n"
              "\n"
              "KEY  ADDRESS   NAME  ZONE  RACK\n"
              "a    10.0.0.1  sw-a  -     r1\n"
              "b    10.0.0.2  -     eu    r2\n");
    const Json version = parse(R"({"version": 3, "count": 0, "created_at": "2026-01-02T03:04:05.678Z"})");
    EXPECT_EQ(printed([&](auto& ctx) { print_targets_detail(ctx, version, true); }),
              "version: 3\n"
              "targets: 0\n"
              "created: 2026-01-02T03:04:05.678Z\n"
              "\n"
              "KEY  ADDRESS  NAME\n");
}

TEST(TargetPrinters, TableCells) {
    // An empty text is an empty cell; numbers, booleans and nulls are "-";
    // keys repeat once; headers take the full upper-case mapping.
    const Json targets = parse(R"([{"key": "k", "attrs": {"straße": "", "n": 5, "b": true, "z": null}},
                                    {"key": "l", "attrs": {"straße": "x"}}, {"key": "m", "attrs": "rack=1"}, 7])");
    EXPECT_EQ(render_targets_table(targets),
              "KEY  ADDRESS  NAME  B  N  STRASSE  Z\n"
              "k    -        -     -  -           -\n"
              "l    -        -     -  -  x        -\n"
              "m    -        -     -  -  -        -\n"
              "-    -        -     -  -  -        -\n");
    EXPECT_EQ(render_targets_table(parse(R"({"key": "k"})")), "KEY  ADDRESS  NAME\n");
}

TEST(TargetPrinters, DiffLines) {
    const Json reply = parse(R"({"version": 5, "against": 2,
        "added": [{"key": "a", "attrs": {"rack": "r1", "zone": "eu"}}],
        "removed": [{"key": "b"}],
        "changed": [{"before": {"key": "c", "attrs": {"rack": "r1"}}, "after": {"key": "c", "attrs": {"rack": "r2"}}}]})");
    EXPECT_EQ(printed([&](auto& ctx) { print_targets_diff(ctx, reply); }),
              "v2 \u2192 v5\n"
              "+ a rack=r1,zone=eu\n"
              "- b -\n"
              "~ c rack=r1 \u2192 rack=r2\n");
    EXPECT_EQ(printed([&](auto& ctx) { print_targets_diff(ctx, parse(R"({"added": {"key": "x"}})")); }),
              "v- \u2192 v-\n");
}

TEST(ConnectorPrinters, DetailWithAndWithoutConditions) {
    Json connector = parse(R"({"name": "prod/obs", "id": "c1", "online": true, "version": "1.4.0",
        "platform": "eks", "assurance": "attested", "last_seen_at": "2026-01-02T03:04:05.678Z",
        "workloads": [{"name": "vector", "managed": true, "replicas": 3, "ready_replicas": 2,
                       "pods": ["p1", "p2"]},
                      {"name": "alloy", "managed": false, "pods": "none"}],
        "instance_list": [{"host": "node-1", "workload": "vector", "health": "ok", "sync": "in_sync",
                           "version": "0.40", "flags": ["canary"]}]})");
    const std::string head =
        "name:      prod/obs\n"
        "id:        c1\n"
        "online:    yes\n"
        "version:   1.4.0\n"
        "platform:  eks\n"
        "assurance: attested\n"
        "last seen: 2026-01-02T03:04:05.678Z\n"
        "\n"
        "workloads:\n"
        "NAME    MANAGED  REPLICAS  READY  PODS\n"
        "vector  yes      3         2      2\n"
        "alloy   no       -         -      0\n";
    const std::string instances =
        "\n"
        "instances:\n"
        "HOST    WORKLOAD  HEALTH  SYNC     VERSION  FLAGS\n"
        "node-1  vector    ok      in_sync  0.40     canary\n";
    EXPECT_EQ(printed([&](auto& ctx) { print_connector_detail(ctx, connector); }), head + instances);
    connector["conditions"] = Json::array();
    EXPECT_EQ(printed([&](auto& ctx) { print_connector_detail(ctx, connector); }), head + instances);
    connector["conditions"] = parse(R"([{"type": "Degraded", "message": "1 pod not ready"}])");
    EXPECT_EQ(printed([&](auto& ctx) { print_connector_detail(ctx, connector); }),
              head +
                  "\n"
                  "conditions:\n"
                  "TYPE      MESSAGE\n"
                  "Degraded  1 pod not ready\n" +
                  instances);
    // Without workloads or instances the headings and header lines remain.
    const std::string bare = printed([](auto& ctx) { print_connector_detail(ctx, Json::object()); });
    EXPECT_EQ(bare.substr(bare.find("\nworkloads:")),
              "\nworkloads:\nNAME  MANAGED  REPLICAS  READY  PODS\n\ninstances:\n"
              "HOST  WORKLOAD  HEALTH  SYNC  VERSION  FLAGS\n");
}

TEST(ConnectorPrinters, WorkloadsReadyReasonAndVersion) {
    const Json reply = parse(R"({"items": [
        {"name": "vector", "state": "applied", "reason": null, "desired": {"spec": {"version": "0.40"}},
         "applied": true, "status": {"ready_replicas": 2, "replicas": 3}, "removed": false},
        {"name": "alloy", "state": "pending", "applied": false},
        {"name": "otel", "state": "failed", "reason": "ImagePullBackOff",
         "status": {"ready_replicas": "2", "replicas": 1.5}}]})");
    EXPECT_EQ(printed([&](auto& ctx) { print_connector_workloads(ctx, reply); }),
              "NAME    STATE    REASON            VERSION  APPLIED  READY  REMOVED\n"
              "vector  applied                    0.40     yes      2/3    no\n"
              "alloy   pending                    -        no       0/0    -\n"
              "otel    failed   ImagePullBackOff  -        -        0/0    -\n");
    EXPECT_EQ(parse(printed([&](auto& ctx) { print_connector_workloads(ctx, reply); }, true)), reply);
}

TEST(IntegrationPrinters, ServerTextCannotDriveTheTerminal) {
    const Json reply = parse(R"({"items": [{"name": "evil\u001b]0;x\u0007\nfake", "held_run": {}}]})");
    EXPECT_EQ(printed([&](auto& ctx) { print_connection_list(ctx, reply); }),
              "NAME                    KIND  KEYS  ENABLED  LAST RUN  HELD\n"
              "evil\\x1b]0;x\\x07\\nfake  -     -     -        -         yes\n");
    const Json diff = parse(R"({"added": [{"key": "a\rb"}]})");
    EXPECT_EQ(printed([&](auto& ctx) { print_targets_diff(ctx, diff); }), "v- \u2192 v-\n+ a\\rb -\n");
}

}  // namespace
}  // namespace wm::output
