// Targets records: the target set, its teams, limits and sources.

#include <gtest/gtest.h>

#include "record_test_support.hpp"
#include "wm/spec/target_records.hpp"

namespace wm::spec {
namespace {

using namespace record_testing;

TEST(TargetsRecord, ReadsEveryField) {
    auto targets = read_toml<Targets>(R"toml(
usableBy = { teams = ["net", "sec"] }
key = "name"
attrs = { site = "Site", owner = "Owner" }
max = 250
limits = { removedPercent = 10, removedMin = 5 }

[source]
connection = "infoblox"
object = "record:host"
networkView = "default"
networks = ["10.0.0.0/8"]
networkAttrs = { Monitored = "yes" }
name = "*.example.com"
dnsView = "internal"
hosts = { selector = { matchLabels = { role = "router" } } }
)toml");
    EXPECT_EQ(targets.usable_by.teams, (std::vector<std::string>{"net", "sec"}));
    EXPECT_EQ(targets.key, TargetKey::Name);
    EXPECT_EQ(targets.attrs.at("site"), "Site");
    EXPECT_EQ(targets.max, 250u);
    EXPECT_EQ(targets.limits, (TargetLimits{10u, 5u}));
    const TargetSource& s = targets.source;
    EXPECT_EQ(s.connection, "infoblox");
    EXPECT_EQ(s.object, WapiObject::RecordHost);
    EXPECT_EQ(s.network_view, "default");
    EXPECT_EQ(s.networks, std::vector<std::string>{"10.0.0.0/8"});
    EXPECT_EQ(s.network_attrs.at("Monitored"), "yes");
    EXPECT_EQ(s.name, "*.example.com");
    EXPECT_EQ(s.dns_view, "internal");
    ASSERT_TRUE(s.hosts);
    EXPECT_EQ(s.hosts->selector.match_labels.at("role"), "router");
    expect_round_trip(targets);
}

TEST(TargetsRecord, DefaultsAndWrittenForm) {
    auto targets = read_json<Targets>(R"({"source":{}})");
    EXPECT_TRUE(targets.usable_by.teams.empty());
    EXPECT_EQ(targets.key, TargetKey::Address);
    EXPECT_TRUE(targets.attrs.empty());
    EXPECT_EQ(targets.max, 1000u);
    EXPECT_EQ(targets.limits, TargetLimits{});
    EXPECT_EQ(targets.source, TargetSource{});
    // key "address", no teams and no limits are left out; max is always written.
    EXPECT_EQ(written(targets), R"({"max":1000,"source":{}})");
    targets.limits.removed_min = 3;
    EXPECT_EQ(written(targets), R"({"limits":{"removedMin":3},"max":1000,"source":{}})");

    EXPECT_EQ(read_json<Targets>(R"([{},"address",{},1000,{},{}])"), read_json<Targets>(R"({"source":[]})"));
    EXPECT_EQ(read_json<TargetLimits>("[5]"), (TargetLimits{5u, std::nullopt}));
    EXPECT_EQ(read_json<TargetLimits>("[]"), TargetLimits{});
    EXPECT_EQ(read_json<UsableBy>("[]"), UsableBy{});
    EXPECT_EQ(written(UsableBy{}), R"({"teams":[]})");
    EXPECT_EQ(read_json<Targets>(R"({"source":{},"max":0})").max, 0u);
    EXPECT_EQ(read_json<Targets>(R"({"source":{},"max":4294967295})").max, 4294967295u);
}

TEST(TargetsRecord, Failures) {
    const FailureCase cases[] = {
        {R"({})", "missing field `source`"},
        {R"([{},"address"])", "invalid length 5, expected struct Targets with 6 elements"},
        {R"([])", "invalid length 5, expected struct Targets with 6 elements"},
        {R"({"zeta":1,"alpha":2,"source":{}})",
         "alpha: unknown field `alpha`, expected one of `usableBy`, `key`, `attrs`, `max`, `limits`, `source`"},
        {R"({"source":{},"max":-1})", "max: invalid value: integer `-1`, expected u32"},
        {R"({"source":{},"max":4294967296})", "max: invalid value: integer `4294967296`, expected u32"},
        {R"({"source":{},"max":10.0})", "max: invalid type: floating point `10.0`, expected u32"},
        {R"({"source":{},"max":null})", "max: invalid type: null, expected u32"},
        {R"({"source":{},"key":"Address"})", "key: unknown variant `Address`, expected `address` or `name`"},
        {R"({"source":{"object":"record:a"}})",
         "source.object: unknown variant `record:a`, expected `ipv4address` or `record:host`"},
        {R"({"source":{"hosts":{}}})", "source.hosts: missing field `selector`"},
        {R"({"source":{"hosts":[]}})", "source.hosts: invalid length 0, expected struct HostsSource with 1 element"},
        {R"({"source":{"hosts":{"selector":"role=router"}}})", "source.hosts.selector: selector must be a table"},
        {R"({"source":{},"attrs":{"site":1}})", "attrs.site: invalid type: integer `1`, expected a string"},
        {R"({"source":{},"usableBy":{"teams":[],"extra":1}})",
         "usableBy.extra: unknown field `extra`, expected `teams`"},
        {R"({"source":{"networks":"10.0.0.0/8"}})",
         R"(source.networks: invalid type: string "10.0.0.0/8", expected a sequence)"},
    };
    expect_failures<Targets>(cases);
}

}  // namespace
}  // namespace wm::spec
