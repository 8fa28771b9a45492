// Settings, RolloutPolicy and Placement rules.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "rule_test_support.hpp"
#include "wm/spec/settings_records.hpp"

namespace wm::spec {
namespace {

using namespace record_testing;
using namespace rule_testing;

std::string settings_findings(std::string_view name, std::string_view toml) {
    auto record = read_settings_record(name, toml_value(toml));
    if (!record) return "read: " + record.error();
    Findings findings;
    check_settings(kRuleTestFile, *record, findings);
    return findings_text(findings);
}

TEST(SettingsRules, TelemetryInterval) {
    const std::string finding =
        "settings.telemetry_interval|spec.telemetry.interval|telemetry.interval must be whole seconds from 15s to 5m";
    const std::pair<const char*, bool> cases[] = {
        {"15s", true}, {"1m", true}, {"5m", true}, {"300s", true},
        {"14s", false}, {"301s", false}, {"15.5s", false}, {"6m", false}, {"soon", false}, {"", false},
    };
    for (const auto& [interval, accepted] : cases) {
        SCOPED_TRACE(interval);
        std::string toml = "telemetry = { interval = \"" + std::string(interval) + "\" }\n";
        // Unparsable or not, the interval gives only its own finding.
        EXPECT_EQ(settings_findings("telegraf", toml), accepted ? "" : finding);
        EXPECT_EQ(settings_findings("vector", toml), accepted ? "" : finding);
    }
    EXPECT_EQ(settings_findings("telegraf", "telemetry = { enabled = false }\n"), "");
}

TEST(SettingsRules, TapLimitsCarryTheAgentPrefix) {
    EXPECT_EQ(settings_findings("telegraf", "tap = { maxSeconds = 0, maxEvents = 501, redact = [\"\", \"x\", \"\"] }\n"),
              "telegraf.tap_seconds|spec.tap.maxSeconds|tap.maxSeconds must be 1 to 300\n"
              "telegraf.tap_events|spec.tap.maxEvents|tap.maxEvents must be 1 to 500\n"
              "telegraf.tap_redact|spec.tap.redact|tap.redact holds non-empty keys");
    EXPECT_EQ(settings_findings("telegraf", "tap = { maxSeconds = 300, maxEvents = 500, redact = [\"x\"] }\n"), "");
    EXPECT_EQ(settings_findings("telegraf", "tap = { maxSeconds = 1, maxEvents = 1 }\n"), "");
    EXPECT_EQ(settings_findings("vector", "tap = { maxEvents = 0 }\n"),
              "vector.tap_events|spec.tap.maxEvents|tap.maxEvents must be 1 to 500");
    EXPECT_EQ(settings_findings("logstash", "tap = { maxSeconds = 301 }\n"),
              "logstash.tap_seconds|spec.tap.maxSeconds|tap.maxSeconds must be 1 to 300");
    EXPECT_EQ(settings_findings("alloy", "tap = { redact = [\"\"] }\n"),
              "alloy.tap_redact|spec.tap.redact|tap.redact holds non-empty keys");
}

TEST(SettingsRules, DurationsInFieldOrder) {
    struct Case {
        const char* name;
        const char* toml;
        std::string expected;
    };
    const Case cases[] = {
        {"telegraf", "watchInterval = \"5x\"\nheartbeat = { interval = \"often\" }\n",
         "spec.invalid_duration|spec.watchInterval|invalid duration \"5x\"\n"
         "spec.invalid_duration|spec.heartbeat.interval|invalid duration \"often\""},
        {"telegraf", "watchInterval = \"30s\"\nheartbeat = { logLevel = \"warn\" }\n", ""},
        {"elastic-agent", "pollTimeout = \"\"\n", "spec.invalid_duration|spec.pollTimeout|invalid duration \"\""},
        {"vector", "pollInterval = \"1 m\"\nheartbeat = { interval = \"1m\" }\n",
         "spec.invalid_duration|spec.pollInterval|invalid duration \"1 m\""},
        {"logstash", "heartbeat = { interval = \"x\", caFile = \"/ca.pem\" }\n",
         "spec.invalid_duration|spec.heartbeat.interval|invalid duration \"x\""},
        {"retention",
         "statusEvents = \"a\"\nagentLogs = \"b\"\nsecretDeliveries = \"c\"\nartifactsUnreferenced = \"d\"\n"
         "silentAgents = \"e\"\ndiagnostics = \"f\"\n",
         "spec.invalid_duration|spec.statusEvents|invalid duration \"a\"\n"
         "spec.invalid_duration|spec.agentLogs|invalid duration \"b\"\n"
         "spec.invalid_duration|spec.secretDeliveries|invalid duration \"c\"\n"
         "spec.invalid_duration|spec.artifactsUnreferenced|invalid duration \"d\"\n"
         "spec.invalid_duration|spec.silentAgents|invalid duration \"e\"\n"
         "spec.invalid_duration|spec.diagnostics|invalid duration \"f\""},
        // Whole seconds: the fraction is dropped before the comparison.
        {"retention", "silentAgents = \"23h59m59.9s\"\n",
         "settings.silent_agents|spec.silentAgents|silentAgents \"23h59m59.9s\" is shorter than 1d"},
        {"retention", "silentAgents = \"1d\"\n", ""},
        {"retention", "silentAgents = \"24h\"\n", ""},
        {"alloy", "pollInterval = \"9.9s\"\n",
         "alloy.poll_interval|spec.pollInterval|pollInterval must be 10s or more (Alloy's minimum poll_frequency)"},
        {"alloy", "pollInterval = \"10s\"\n", ""},
        {"alloy", "pollInterval = \"ten\"\n", "spec.invalid_duration|spec.pollInterval|invalid duration \"ten\""},
        {"alloy", "tap = { maxSeconds = 0 }\npollInterval = \"1s\"\nheartbeat = { interval = \"?\" }\n",
         "alloy.tap_seconds|spec.tap.maxSeconds|tap.maxSeconds must be 1 to 300\n"
         "alloy.poll_interval|spec.pollInterval|pollInterval must be 10s or more (Alloy's minimum poll_frequency)\n"
         "spec.invalid_duration|spec.heartbeat.interval|invalid duration \"?\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.toml);
        EXPECT_EQ(settings_findings(c.name, c.toml), c.expected);
    }
}

TEST(SettingsRules, UpgradeSourceAndAlerting) {
    const std::pair<const char*, bool> sources[] = {
        {"https://artifacts.example", true}, {"https://", true}, {"http://artifacts.example", false},
        {"HTTPS://artifacts.example", false}, {"", false},
    };
    for (const auto& [uri, accepted] : sources) {
        SCOPED_TRACE(uri);
        std::string toml = "upgradeSourceUri = \"" + std::string(uri) + "\"\n";
        EXPECT_EQ(settings_findings("elastic-agent", toml),
                  accepted ? "" : "settings.upgrade_source|spec.upgradeSourceUri|upgradeSourceUri \"" + std::string(uri) +
                                      "\" is not an https:// URL");
    }

    EXPECT_EQ(settings_findings("alerting", "labels = [\"team\", \"team\", \"x\", \"x\"]\n"),
              "settings.alerting|spec.labels|labels must be distinct");
    EXPECT_EQ(settings_findings("alerting",
                                "labels = [\"a-b\"]\nrequiredTags = [\"__name\", \"9x\", \"ok_1\", \"_\"]\n"
                                "requiredAnyTags = [\"\"]\nforbiddenTags = [\"Env\", \"caf\xC3\xA9\"]\n"
                                "forbiddenAlertLabels = [\"_x_\", \"a b\"]\n"),
              "settings.alerting|spec|\"a-b\" is not a label name\n"
              "settings.alerting|spec|\"__name\" is not a label name\n"
              "settings.alerting|spec|\"9x\" is not a label name\n"
              "settings.alerting|spec|\"\" is not a label name\n"
              "settings.alerting|spec|\"caf\xC3\xA9\" is not a label name\n"
              "settings.alerting|spec|\"a b\" is not a label name");
    // Records without rules.
    for (const char* name : {"otelcol", "tests", "usage", "assistant"}) {
        EXPECT_EQ(settings_findings(name, ""), "") << name;
    }
}

std::string rollout_findings(std::string_view toml) {
    return record_findings(toml_value(toml), check_rollout_policy);
}

TEST(RolloutPolicyRules, StagesAndGuardrails) {
    const std::string head = "appliesTo = { agentKinds = [] }\n";
    EXPECT_EQ(rollout_findings(head + "stages = []\n"),
              "rollout.no_stages|spec.stages|a RolloutPolicy needs at least one stage");
    EXPECT_EQ(rollout_findings(head + "stages = [{ name = \"a\", selector = {}, bakeTime = \"1h\" },"
                                      " { name = \"b\", selector = {}, bakeTime = \"x\" },"
                                      " { name = \"c\", selector = {} },"
                                      " { name = \"d\", selector = {}, bakeTime = \"2q\" }]\n"),
              "spec.invalid_duration||invalid bakeTime \"x\"\n"
              "spec.invalid_duration||invalid bakeTime \"2q\"");

    const std::string stage = "stages = [{ name = \"a\", selector = {} }]\n";
    EXPECT_EQ(rollout_findings(head + stage + "guardrails = { minInSyncRatio = 1.0, maxNotReporting = 0.0 }\n"), "");
    const std::string range = "rollout.guardrail_range|spec.guardrails|guardrails are ratios between 0 and 1";
    EXPECT_EQ(rollout_findings(head + stage + "guardrails = { maxHealthRegression = 1.5 }\n"), range);
    EXPECT_EQ(rollout_findings(head + stage + "guardrails = { minInSyncRatio = -0.1, maxNotReporting = 2 }\n"),
              range + "\n" + range);

    // NaN cannot come from TOML, but a record built otherwise is refused too.
    RolloutPolicy policy = read_toml<RolloutPolicy>(head + stage);
    policy.guardrails.max_not_reporting = std::numeric_limits<double>::quiet_NaN();
    Findings findings;
    check_rollout_policy(kRuleTestFile, policy, findings);
    EXPECT_EQ(findings_text(findings), range);
}

std::string placement_findings(std::string_view toml) {
    return record_findings(overlaid(toml_value("among = {}\ncount = 1\n"), toml), check_placement);
}

TEST(PlacementRules, LabelGraceSpread) {
    struct Case {
        const char* toml;
        std::string expected;
    };
    const Case cases[] = {
        {"label = { poller = \"active\" }\nspread = \"topology/zone\"\ngrace = \"10m\"\n", ""},
        {"label = {}\n", "placement.label|spec.label|label sets exactly one key"},
        {"label = { Zone = \"a\", rack = \"b\" }\n",
         "placement.label|spec.label|label sets exactly one key\n"
         "placement.label|spec.label|invalid label \"Zone\""},
        {"label = { zone = \"a\\u0001\" }\n", "placement.label|spec.label|invalid label \"zone\""},
        {"label = { a = \"\" }\ngrace = \"later\"\nspread = \"Zone\"\n",
         "spec.invalid_duration|spec.grace|invalid grace \"later\"\n"
         "placement.spread|spec.spread|invalid spread key \"Zone\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toml);
        EXPECT_EQ(placement_findings(c.toml), c.expected);
    }
}

}  // namespace
}  // namespace wm::spec
