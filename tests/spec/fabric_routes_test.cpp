#include <gtest/gtest.h>

#include "record_test_support.hpp"
#include "wm/spec/fabric_records.hpp"

namespace wm::spec {
namespace {

using namespace record_testing;

TEST(ClassifyRuleRecord, ReadsDefaultsAndEveryField) {
    auto bare = read_json<ClassifyRule>(R"({"name":"r"})");
    EXPECT_EQ(bare.when, ClassifyMatch{});
    EXPECT_TRUE(bare.set_facets.empty());
    // Name, condition and facets are always written.
    EXPECT_EQ(written(bare), R"({"name":"r","setFacets":{},"when":{}})");
    EXPECT_EQ(read_json<ClassifyRule>(R"(["r"])"), bare);

    auto full = read_toml<ClassifyRule>(R"(
name = "payments"
setFacets = { team = "pay" }
[when]
stream = "app"
producer = "node"
signal = "traces"
tagEquals = { env = "prod" }
tagAnyKey = "pci"
tagIn = ["a", "b"]
namePrefix = "pay_"
hostSuffix = ".pay.example"
)");
    EXPECT_EQ(full.when.stream, "app");
    EXPECT_EQ(full.when.producer, "node");
    EXPECT_EQ(full.when.signal, SignalKind::Traces);
    EXPECT_EQ(full.when.tag_equals.at("env"), "prod");
    EXPECT_EQ(full.when.tag_any_key, "pci");
    EXPECT_EQ(full.when.tag_in, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(full.when.name_prefix, "pay_");
    EXPECT_EQ(full.when.host_suffix, ".pay.example");
    EXPECT_EQ(full.set_facets.at("team"), "pay");
    expect_round_trip(full);

    static const FailureCase cases[] = {
        {R"({"when":{},"setFacets":{}})", "missing field `name`"},
        {R"([])", "invalid length 0, expected struct ClassifyRule with 3 elements"},
        {R"(["r",{},{},1])", "invalid length 4, expected fewer elements in array"},
        {R"({"name":"r","when":{"signal":"events"}})",
         "when.signal: unknown variant `events`, expected one of `metrics`, `logs`, `traces`"},
        {R"({"name":"r","when":{"tag":"x"}})",
         "when.tag: unknown field `tag`, expected one of `stream`, `producer`, `signal`, `tagEquals`, "
         "`tagAnyKey`, `tagIn`, `namePrefix`, `hostSuffix`"},
        {R"({"name":"r","when":"x"})", "when: invalid type: string \"x\", expected struct ClassifyMatch"},
        {R"({"name":"r","when":[null,null,null,{},null,[],null,null,null]})",
         "when: invalid length 9, expected fewer elements in array"},
        {R"({"name":"r","sets":{}})",
         "sets: unknown field `sets`, expected one of `name`, `when`, `setFacets`"},
    };
    expect_failures<ClassifyRule>(cases);
}

TEST(FabricRouteRecord, ReadsDefaultsAndEveryField) {
    auto bare = read_json<FabricRoute>(R"({"target":{"destination":"mimir"}})");
    EXPECT_EQ(bare.name, "");
    EXPECT_FALSE(bare.continue_);
    EXPECT_FALSE(bare.from_stage);
    EXPECT_FALSE(bare.signal);
    EXPECT_FALSE(bare.delivery);
    EXPECT_FALSE(bare.buffer_events);
    EXPECT_EQ(bare.target.destination, "mimir");
    EXPECT_EQ(written(bare), R"({"target":{"destination":"mimir"}})");

    auto full = read_toml<FabricRoute>(R"(
name = "to-core"
fromStage = "edge"
continue = true
signal = "logs"
stream = "app"
matchFacets = { team = "pay" }
delivery = "disk-buffered"
bufferEvents = 0
target = { destination = "loki", ring = "main", retention = "hot", tenant = "pay", stage = "core", action = "discard" }
)");
    EXPECT_EQ(full.name, "to-core");
    EXPECT_EQ(full.from_stage, "edge");
    EXPECT_TRUE(full.continue_);
    EXPECT_EQ(full.signal, SignalKind::Logs);
    EXPECT_EQ(full.stream, "app");
    EXPECT_EQ(full.match_facets.at("team"), "pay");
    EXPECT_EQ(full.delivery, DeliveryMode::DiskBuffered);
    EXPECT_EQ(full.buffer_events, 0u);
    // Several targets and any action are read as written; the checks judge them.
    EXPECT_EQ(full.target.ring, "main");
    EXPECT_EQ(full.target.retention, "hot");
    EXPECT_EQ(full.target.tenant, "pay");
    EXPECT_EQ(full.target.stage, "core");
    EXPECT_EQ(full.target.action, "discard");
    expect_round_trip(full);

    EXPECT_EQ(read_json<FabricRoute>(R"({"target":{}})").target, RouteTarget{});
    // The name is defaulted, not optional: null is no name.
    EXPECT_EQ(read_failure<FabricRoute>(R"({"name":null,"target":{}})"), "name: invalid type: null, expected a string");
    EXPECT_EQ(read_json<FabricRoute>(R"(["",null,false,null,null,{},null,null,{"stage":"s"}])").target.stage,
              "s");

    static const FailureCase cases[] = {
        {R"({"name":"r"})", "missing field `target`"},
        {R"(["r",null,false,null,null])", "invalid length 8, expected struct FabricRoute with 9 elements"},
        {R"(["",null,false,null,null,{},null,null,{},1])", "invalid length 10, expected fewer elements in array"},
        {R"({"target":{},"signal":"events"})",
         "signal: unknown variant `events`, expected one of `metrics`, `logs`, `traces`"},
        {R"({"target":{},"delivery":"disk"})",
         "delivery: unknown variant `disk`, expected one of `ack-blocking`, `buffered-drop-newest`, "
         "`disk-buffered`"},
        {R"({"target":{},"continue":"yes"})", "continue: invalid type: string \"yes\", expected a boolean"},
        {R"({"target":{},"bufferEvents":-1})", "bufferEvents: invalid value: integer `-1`, expected u32"},
        {R"({"target":{},"bufferEvents":1.5})", "bufferEvents: invalid type: floating point `1.5`, expected u32"},
        {R"({"target":{"stage":1}})", "target.stage: invalid type: integer `1`, expected a string"},
        {R"({"target":{"dest":"x"}})",
         "target.dest: unknown field `dest`, expected one of `destination`, `ring`, `retention`, `tenant`, "
         "`stage`, `action`"},
        {R"({"target":"loki"})", "target: invalid type: string \"loki\", expected struct RouteTarget"},
        {R"({"target":{},"to":{}})",
         "to: unknown field `to`, expected one of `name`, `fromStage`, `continue`, `signal`, `stream`, "
         "`matchFacets`, `delivery`, `bufferEvents`, `target`"},
        {R"(true)", "invalid type: boolean `true`, expected struct FabricRoute"},
    };
    expect_failures<FabricRoute>(cases);
}

TEST(FabricMirrorRecord, ReadsDefaultsAndEveryField) {
    auto bare = read_json<FabricMirror>(R"({"name":"m","stage":"edge","targetUrl":"https://m","ttl":"1h"})");
    EXPECT_TRUE(bare.match_facets.empty());
    EXPECT_TRUE(bare.name_in.empty());
    EXPECT_EQ(bare.max_samples, 20000u);
    EXPECT_EQ(bare.rate_limit_per_sec, 200u);
    // The limits are written even at their defaults.
    EXPECT_EQ(written(bare),
              R"({"maxSamples":20000,"name":"m","rateLimitPerSec":200,"stage":"edge","targetUrl":"https://m","ttl":"1h"})");
    EXPECT_EQ(read_json<FabricMirror>(R"(["m","edge",{},[],"https://m","1h"])"), bare);

    auto full = read_toml<FabricMirror>(R"(
name = "debug"
stage = "edge"
matchFacets = { team = "pay" }
nameIn = ["http_requests_total"]
targetUrl = "https://mirror.example"
ttl = "soon"
maxSamples = 5000000
rateLimitPerSec = 0
)");
    EXPECT_EQ(full.match_facets.at("team"), "pay");
    EXPECT_EQ(full.name_in, std::vector<std::string>{"http_requests_total"});
    EXPECT_EQ(full.ttl, "soon");
    EXPECT_EQ(full.max_samples, 5000000u);
    EXPECT_EQ(full.rate_limit_per_sec, 0u);
    expect_round_trip(full);

    static const FailureCase cases[] = {
        {R"({"name":"m","targetUrl":"u"})", "missing field `stage`"},
        {R"({"stage":"s","targetUrl":"u","ttl":"1h"})", "missing field `name`"},
        {R"({"name":"m","stage":"s","ttl":"1h"})", "missing field `targetUrl`"},
        {R"({"name":"m","stage":"s","targetUrl":"u"})", "missing field `ttl`"},
        {R"([])", "invalid length 0, expected struct FabricMirror with 8 elements"},
        {R"(["m"])", "invalid length 1, expected struct FabricMirror with 8 elements"},
        {R"(["m","s",{}])", "invalid length 4, expected struct FabricMirror with 8 elements"},
        {R"(["m","s",{},[],"u"])", "invalid length 5, expected struct FabricMirror with 8 elements"},
        {R"(["m","s",{},[],"u","1h",1,2,3])", "invalid length 9, expected fewer elements in array"},
        {R"({"name":"m","stage":"s","targetUrl":"u","ttl":"1h","maxSamples":-1})",
         "maxSamples: invalid value: integer `-1`, expected u32"},
        {R"({"name":"m","stage":"s","targetUrl":"u","ttl":"1h","rateLimitPerSec":2.5})",
         "rateLimitPerSec: invalid type: floating point `2.5`, expected u32"},
        {R"({"name":"m","stage":"s","targetUrl":"u","ttl":"1h","nameIn":"x"})",
         "nameIn: invalid type: string \"x\", expected a sequence"},
        {R"({"name":"m","stage":"s","targetUrl":"u","ttl":1})", "ttl: invalid type: integer `1`, expected a string"},
        {R"({"name":"m","stage":"s","targetUrl":"u","ttl":"1h","url":"x"})",
         "url: unknown field `url`, expected one of `name`, `stage`, `matchFacets`, `nameIn`, `targetUrl`, "
         "`ttl`, `maxSamples`, `rateLimitPerSec`"},
        {R"(null)", "invalid type: null, expected struct FabricMirror"},
    };
    expect_failures<FabricMirror>(cases);
}

}  // namespace
}  // namespace wm::spec
