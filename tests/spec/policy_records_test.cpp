// RolloutPolicy, ApprovalPolicy and Placement records.

#include <gtest/gtest.h>

#include "record_test_support.hpp"
#include "wm/spec/policy_records.hpp"

namespace wm::spec {
namespace {

using namespace record_testing;

TEST(RolloutPolicyRecord, ReadsEveryField) {
    auto policy = read_toml<RolloutPolicy>(R"toml(
appliesTo = { agentKinds = ["telegraf", "otelcol"] }
guardrails = { minInSyncRatio = 0.9, maxHealthRegression = 0, maxNotReporting = 1 }

[[stages]]
name = "canary"
selector = { matchLabels = { ring = "0" } }
bakeTime = "1h"
approval = true
windows = [{ days = ["mon", "tue"], from = "09:00", to = "17:00", timeZone = "Europe/Amsterdam" }]

[[stages]]
name = "rest"
selector = {}
)toml");
    EXPECT_EQ(policy.applies_to.agent_kinds, (std::vector<AgentKind>{AgentKind::Telegraf, AgentKind::Otelcol}));
    EXPECT_EQ(policy.guardrails, (Guardrails{0.9, 0.0, 1.0}));
    ASSERT_EQ(policy.stages.size(), 2u);
    EXPECT_EQ(policy.stages[0].bake_time, "1h");
    EXPECT_TRUE(policy.stages[0].approval);
    EXPECT_EQ(policy.stages[0].windows,
              (std::vector<Window>{{{"mon", "tue"}, "09:00", "17:00", "Europe/Amsterdam"}}));
    EXPECT_FALSE(policy.stages[1].bake_time || policy.stages[1].approval);
    EXPECT_TRUE(policy.stages[1].windows.empty());
    expect_round_trip(policy);
}

TEST(RolloutPolicyRecord, GuardrailsDefaultAndForms) {
    auto bare = read_json<RolloutPolicy>(R"({"appliesTo":{"agentKinds":[]},"stages":[]})");
    EXPECT_EQ(bare.guardrails, Guardrails{});
    EXPECT_EQ(read_json<RolloutPolicy>(R"({"appliesTo":[[]],"stages":[],"guardrails":{}})"), bare);
    EXPECT_EQ(read_json<RolloutPolicy>(R"({"appliesTo":[[]],"stages":[],"guardrails":[]})"), bare);
    EXPECT_EQ(read_json<RolloutPolicy>(R"([{"agentKinds":[]},[]])"), bare);
    // guardrails is written even when no limit is set.
    EXPECT_EQ(written(bare), R"({"appliesTo":{"agentKinds":[]},"guardrails":{},"stages":[]})");
    EXPECT_EQ(read_json<Guardrails>("[0.9]"), (Guardrails{0.9, std::nullopt, std::nullopt}));
    EXPECT_EQ(read_json<Guardrails>(R"({"minInSyncRatio":1.5})").min_in_sync_ratio, 1.5);
}

TEST(RolloutPolicyRecord, Failures) {
    const FailureCase cases[] = {
        {R"({})", "missing field `appliesTo`"},
        {R"({"appliesTo":{"agentKinds":[]}})", "missing field `stages`"},
        {R"([])", "invalid length 0, expected struct RolloutPolicy with 3 elements"},
        {R"([{"agentKinds":[]}])", "invalid length 1, expected struct RolloutPolicy with 3 elements"},
        {R"({"appliesTo":{},"stages":[]})", "appliesTo: missing field `agentKinds`"},
        {R"({"appliesTo":[],"stages":[]})", "appliesTo: invalid length 0, expected struct AppliesTo with 1 element"},
        {R"({"appliesTo":{"agentKinds":["Telegraf"]},"stages":[]})",
         "appliesTo.agentKinds[0]: unknown variant `Telegraf`, expected one of `telegraf`, `elastic-agent`, "
         "`wendlemarch-agent`, `vector`, `logstash`, `alloy`, `otelcol`"},
        {R"({"appliesTo":{"agentKinds":[]},"stages":[{"name":"a"}]})", "stages[0]: missing field `selector`"},
        {R"({"appliesTo":{"agentKinds":[]},"stages":[["a"]]})",
         "stages[0]: invalid length 1, expected struct Stage with 5 elements"},
        {R"({"appliesTo":{"agentKinds":[]},"stages":[{"name":"a","selector":{},"approval":"yes"}]})",
         R"(stages[0].approval: invalid type: string "yes", expected a boolean)"},
        {R"({"appliesTo":{"agentKinds":[]},"stages":[{"name":"a","selector":{}},{"name":"b","selector":{},"windows":[{"days":[],"from":"a","to":"b"}]}]})",
         "stages[1].windows[0]: missing field `timeZone`"},
        {R"({"appliesTo":{"agentKinds":[]},"stages":[{"name":"a","selector":{},"windows":[[[],"a","b"]]}]})",
         "stages[0].windows[0]: invalid length 3, expected struct Window with 4 elements"},
        {R"({"appliesTo":{"agentKinds":[]},"stages":[{"name":"a","selector":{},"windows":[{"day":[]}]}]})",
         "stages[0].windows[0].day: unknown field `day`, expected one of `days`, `from`, `to`, `timeZone`"},
        {R"({"appliesTo":{"agentKinds":[]},"stages":[],"guardrails":{"minInSyncRatio":"0.9"}})",
         R"(guardrails.minInSyncRatio: invalid type: string "0.9", expected f64)"},
        {R"({"appliesTo":{"agentKinds":[]},"stages":[],"guardrails":null})",
         "guardrails: invalid type: null, expected struct Guardrails"},
    };
    expect_failures<RolloutPolicy>(cases);
}

TEST(ApprovalPolicyRecord, ReadsAndFails) {
    auto policy = read_json<ApprovalPolicy>(
        R"({"anyHost":{"matchLabels":{"env":"prod"}},"requireExternalRef":true,"externalRefPattern":"^CHG-\\d+$"})");
    EXPECT_TRUE(policy.require_external_ref);
    EXPECT_EQ(policy.external_ref_pattern, "^CHG-\\d+$");
    expect_round_trip(policy);
    auto minimal = read_json<ApprovalPolicy>(R"({"anyHost":{}})");
    EXPECT_FALSE(minimal.require_external_ref || minimal.external_ref_pattern);
    EXPECT_EQ(read_json<ApprovalPolicy>("[{}]"), minimal);

    const FailureCase cases[] = {
        {R"({})", "missing field `anyHost`"},
        {R"([])", "invalid length 0, expected struct ApprovalPolicy with 3 elements"},
        {R"({"any":{}})", "any: unknown field `any`, expected one of `anyHost`, `requireExternalRef`, "
                          "`externalRefPattern`"},
        {R"({"anyHost":{"matchLabels":{"env":1}}})", "anyHost: matchLabels.env must be a string"},
    };
    expect_failures<ApprovalPolicy>(cases);
}

TEST(PlacementRecord, ReadsAndFails) {
    auto placement = read_json<Placement>(
        R"({"among":{"matchLabels":{"role":"web"}},"count":2,"spread":"zone","label":{"tier":"a"},"grace":"10m"})");
    EXPECT_EQ(placement.count, 2u);
    EXPECT_EQ(placement.spread, "zone");
    EXPECT_EQ(placement.label.at("tier"), "a");
    EXPECT_EQ(placement.grace, "10m");
    expect_round_trip(placement);

    auto minimal = read_json<Placement>(R"({"among":{},"count":4294967295,"label":{}})");
    EXPECT_EQ(minimal.count, 4294967295u);
    EXPECT_FALSE(minimal.spread || minimal.grace);
    EXPECT_EQ(read_json<Placement>(R"([{},4294967295,null,{}])"), minimal);
    EXPECT_EQ(written(minimal), R"({"among":{},"count":4294967295,"label":{}})");

    const FailureCase cases[] = {
        {R"({})", "missing field `among`"},
        {R"({"among":{},"label":{}})", "missing field `count`"},
        {R"({"among":{},"count":1})", "missing field `label`"},
        {R"([])", "invalid length 0, expected struct Placement with 5 elements"},
        {R"([{}])", "invalid length 1, expected struct Placement with 5 elements"},
        {R"([{},1])", "invalid length 3, expected struct Placement with 5 elements"},
        {R"([{},1,"zone"])", "invalid length 3, expected struct Placement with 5 elements"},
        {R"({"among":{},"count":-1,"label":{}})", "count: invalid value: integer `-1`, expected u32"},
        {R"({"among":{},"count":4294967296,"label":{}})", "count: invalid value: integer `4294967296`, expected u32"},
        {R"({"among":{},"count":2.0,"label":{}})", "count: invalid type: floating point `2.0`, expected u32"},
        {R"({"among":{},"count":1,"label":{"zone":1}})", "label.zone: invalid type: integer `1`, expected a string"},
        {R"({"among":{},"count":1,"label":"zone=a"})", R"(label: invalid type: string "zone=a", expected a map)"},
        {R"({"among":{},"count":1,"label":{},"spread":3})", "spread: invalid type: integer `3`, expected a string"},
        {R"({"among":"role=web","count":1,"label":{}})", "among: selector must be a table"},
        {R"({"among":{},"Count":1,"label":{}})",
         "Count: unknown field `Count`, expected one of `among`, `count`, `spread`, `label`, `grace`"},
        {R"(5)", "invalid type: integer `5`, expected struct Placement"},
    };
    expect_failures<Placement>(cases);
}

}  // namespace
}  // namespace wm::spec
