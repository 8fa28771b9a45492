#include <gtest/gtest.h>

#include "record_test_support.hpp"
#include "wm/spec/fabric_records.hpp"

namespace wm::spec {
namespace {

using namespace record_testing;

TEST(FabricRecord, EmptyTableAndArrayForms) {
    auto empty = read_json<Fabric>("{}");
    EXPECT_EQ(empty, Fabric{});
    // Routes are always written, the other collections only with entries.
    EXPECT_EQ(written(empty), R"({"routes":[]})");
    EXPECT_EQ(read_json<Fabric>("[{},{},{}]"), Fabric{});
    EXPECT_EQ(read_failure<Fabric>("[{},{},{},[],[],[],[],[]]"), "invalid length 8, expected fewer elements in array");
}

TEST(FabricRecord, ReadsAWholeFabricAndWritesItBack) {
    auto f = read_toml<Fabric>(R"(
facets = { env = ["prod", "dev"] }

[gateways.z]
url = "https://z.example"
targetStage = "edge"

[gateways.a]
url = "https://a.example"
targetStage = "edge"

[stages.edge]
forwardTo = "core"

[stages.core]
agentKind = "vector"

[[classify]]
name = "prod"
when = { tagEquals = { env = "prod" } }
setFacets = { env = "prod" }

[[routes]]
name = "r2"
target = { destination = "loki" }

[[routes]]
name = "r1"
target = { action = "discard" }

[[mirrors]]
name = "m"
stage = "edge"
targetUrl = "https://m.example"
ttl = "1h"

[[tests]]
name = "prod logs reach loki"
stream = "app"
producer = "node"
facets = { env = "prod" }
sample = { signal = "logs", name = "line", tags = { env = "prod" } }
expect = { destination = "loki", ring = "main", tenant = "pay", stages = ["edge", "core"], action = "keep", disposition = "delivered", dropped = false }
)");
    EXPECT_EQ(f.facets.at("env"), (std::vector<std::string>{"prod", "dev"}));
    // Tables come back in key order, lists in document order.
    ASSERT_EQ(f.gateways.size(), 2u);
    EXPECT_EQ(f.gateways.begin()->first, "a");
    EXPECT_EQ(f.stages.at("edge").forward_to, "core");
    ASSERT_EQ(f.routes.size(), 2u);
    EXPECT_EQ(f.routes[0].name, "r2");
    EXPECT_EQ(f.routes[1].name, "r1");
    EXPECT_EQ(f.classify.at(0).set_facets.at("env"), "prod");
    EXPECT_EQ(f.mirrors.at(0).max_samples, 20000u);

    ASSERT_EQ(f.tests.size(), 1u);
    const auto& t = f.tests[0];
    EXPECT_EQ(t.stream, "app");
    EXPECT_EQ(t.producer, "node");
    EXPECT_EQ(t.facets.at("env"), "prod");
    EXPECT_EQ(t.sample.signal, SignalKind::Logs);
    EXPECT_EQ(t.sample.name, "line");
    EXPECT_EQ(t.sample.tags.at("env"), "prod");
    EXPECT_EQ(t.expect.destination, "loki");
    EXPECT_EQ(t.expect.ring, "main");
    EXPECT_EQ(t.expect.tenant, "pay");
    EXPECT_EQ(t.expect.stages, (std::vector<std::string>{"edge", "core"}));
    EXPECT_EQ(t.expect.action, "keep");
    EXPECT_EQ(t.expect.disposition, "delivered");
    EXPECT_EQ(t.expect.dropped, false);

    expect_round_trip(f);
    auto deserialized = Fabric::deserialize(to_json_value(f));
    ASSERT_TRUE(deserialized) << deserialized.error();
    EXPECT_EQ(*deserialized, f);
}

TEST(FabricRecord, RefusalsCarryTheElementPath) {
    static const FailureCase cases[] = {
        {R"({"route":[]})",
         "route: unknown field `route`, expected one of `facets`, `gateways`, `stages`, `classify`, `routes`, "
         "`mirrors`, `tests`"},
        {R"("fabric")", "invalid type: string \"fabric\", expected struct Fabric"},
        {R"({"facets":{"env":"prod"}})", "facets.env: invalid type: string \"prod\", expected a sequence"},
        {R"({"facets":{"env":["prod",1]}})", "facets.env[1]: invalid type: integer `1`, expected a string"},
        {R"({"tests":{}})", "tests: invalid type: map, expected a sequence"},
        {R"({"tests":[{"name":"t","stream":"s","sample":{}}]})", "tests[0]: missing field `expect`"},
        {R"({"routes":[{"target":{}},{"name":"x"}]})", "routes[1]: missing field `target`"},
        {R"({"classify":[{"when":{}}]})", "classify[0]: missing field `name`"},
        {R"({"gateways":{"gw":{"targetStage":"s"}}})", "gateways.gw: missing field `url`"},
        {R"({"stages":{"edge":{"resources":{"replicas":-1}}}})",
         "stages.edge.resources.replicas: invalid value: integer `-1`, expected u32"},
        {R"({"stages":{"edge":{"agentKind":"collector"}}})",
         "stages.edge.agentKind: unknown variant `collector`, expected one of `telegraf`, `elastic-agent`, "
         "`wendlemarch-agent`, `vector`, `logstash`, `alloy`, `otelcol`"},
        {R"({"mirrors":[{"name":"m"}]})", "mirrors[0]: missing field `stage`"},
        {R"({"routes":null})", "routes: invalid type: null, expected a sequence"},
    };
    expect_failures<Fabric>(cases);
}

TEST(FabricContractTestRecord, ReadsAndRefuses) {
    auto bare = read_json<FabricContractTest>(R"({"name":"t","stream":"s","sample":{},"expect":{}})");
    EXPECT_FALSE(bare.producer);
    EXPECT_TRUE(bare.facets.empty());
    EXPECT_EQ(bare.sample, SampleEvent{});
    EXPECT_EQ(bare.expect, ExpectedOutcome{});
    EXPECT_FALSE(bare.expect.dropped);
    EXPECT_EQ(written(bare), R"({"expect":{},"name":"t","sample":{},"stream":"s"})");
    EXPECT_EQ(read_json<FabricContractTest>(R"(["t","s",null,{},{},[]])"), bare);
    EXPECT_EQ(read_json<ExpectedOutcome>("[]"), ExpectedOutcome{});
    EXPECT_EQ(read_json<SampleEvent>(R"(["metrics"])").signal, SignalKind::Metrics);

    static const FailureCase cases[] = {
        {R"({"name":"t","sample":{}})", "missing field `stream`"},
        {R"({"name":"t","stream":"s","expect":{}})", "missing field `sample`"},
        {R"(["t","s"])", "invalid length 4, expected struct FabricContractTest with 6 elements"},
        {R"(["t","s",null,{},{}])", "invalid length 5, expected struct FabricContractTest with 6 elements"},
        {R"(["t","s",null,{},{},{},1])", "invalid length 7, expected fewer elements in array"},
        {R"({"name":"t","stream":"s","sample":{"signal":"Logs"},"expect":{}})",
         "sample.signal: unknown variant `Logs`, expected one of `metrics`, `logs`, `traces`"},
        {R"({"name":"t","stream":"s","sample":{"tags":{"a":1}},"expect":{}})",
         "sample.tags.a: invalid type: integer `1`, expected a string"},
        {R"({"name":"t","stream":"s","sample":{},"expect":{"dropped":"yes"}})",
         "expect.dropped: invalid type: string \"yes\", expected a boolean"},
        {R"({"name":"t","stream":"s","sample":{},"expected":{}})",
         "expected: unknown field `expected`, expected one of `name`, `stream`, `producer`, `facets`, `sample`, "
         "`expect`"},
    };
    expect_failures<FabricContractTest>(cases);
}

}  // namespace
}  // namespace wm::spec
