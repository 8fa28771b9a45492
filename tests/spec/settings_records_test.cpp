// Settings records of the agent kinds and of the platform, and the choice of
// the record by the Settings object's name.

#include <gtest/gtest.h>

#include "record_test_support.hpp"
#include "wm/spec/settings_records.hpp"

namespace wm::spec {
namespace {

using namespace record_testing;

template <class T>
T read_settings(std::string_view name, std::string_view toml) {
    auto record = read_settings_record(name, toml_value(toml));
    if (!record) {
        ADD_FAILURE() << record.error();
        return T{};
    }
    EXPECT_EQ(settings_object_name(*record), name);
    const T* typed = std::get_if<T>(&*record);
    if (!typed) {
        ADD_FAILURE() << name << " read into another record";
        return T{};
    }
    return *typed;
}

TEST(SettingsRecord, ChoosesTheRecordByName) {
    const char* names[] = {"telegraf", "elastic-agent", "vector", "logstash", "alloy", "otelcol",
                           "tests",    "usage",         "retention", "assistant", "alerting"};
    ASSERT_EQ(settings_object_names().size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        auto record = read_settings_record(names[i], Json::object());
        ASSERT_TRUE(record) << names[i] << ": " << record.error();
        EXPECT_EQ(record->index(), i) << names[i];
        EXPECT_EQ(settings_record_to_json(*record).is_object(), true);
    }
    const char* expected_list =
        "; expected one of telegraf, elastic-agent, vector, logstash, alloy, otelcol, tests, usage, retention, "
        "assistant, alerting";
    for (const char* unknown : {"wendlemarch-agent", "test", "elastic", "Telegraf", ""}) {
        auto record = read_settings_record(unknown, Json::object());
        ASSERT_FALSE(record);
        EXPECT_EQ(record.error(), "unknown Settings object \"" + std::string(unknown) + "\"" + expected_list);
    }
    // A read failure carries its path.
    auto bad = read_settings_record("telegraf", json_value(R"({"tap":{"maxSeconds":-1}})"));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "tap.maxSeconds: invalid value: integer `-1`, expected u32");
}

TEST(SettingsRecord, AgentSettingsReadEveryField) {
    auto telegraf = read_settings<TelegrafSettings>("telegraf", R"toml(
watchInterval = "30s"
projectedLabels = ["site", "role"]
hostTag = "inventory"
heartbeat = { interval = "1m", logLevel = "warn", logLimit = 50 }
status = { fail = "5m", warn = "2m" }
telemetry = { enabled = false, interval = "10s", selector = { matchLabels = { debug = "yes" } } }
tap = { enabled = true, maxSeconds = 301, maxEvents = 1000, redact = ["password"] }
)toml");
    EXPECT_EQ(telegraf.watch_interval, "30s");
    EXPECT_EQ(telegraf.projected_labels, (std::vector<std::string>{"site", "role"}));
    EXPECT_EQ(telegraf.host_tag, HostTag::Inventory);
    EXPECT_EQ(telegraf.heartbeat, (Heartbeat{"1m", "warn", 50u}));
    EXPECT_EQ(telegraf.status, (HeartbeatStatus{"5m", "2m"}));
    ASSERT_TRUE(telegraf.telemetry);
    EXPECT_FALSE(telegraf.telemetry->enabled);
    EXPECT_EQ(telegraf.telemetry->selector->match_labels.at("debug"), "yes");
    EXPECT_EQ(telegraf.tap, (Tap{true, 301u, 1000u, {"password"}}));
    expect_round_trip(telegraf);

    auto elastic = read_settings<ElasticSettings>(
        "elastic-agent", R"(pollTimeout = "5m"
projectedLabels = ["a"]
upgradeSourceUri = "https://artifacts.example.com")");
    EXPECT_EQ(elastic, (ElasticSettings{"5m", {"a"}, "https://artifacts.example.com"}));
    expect_round_trip(elastic);

    auto vector = read_settings<VectorSettings>("vector", R"(pollInterval = "15s"
projectedLabels = ["a"]
heartbeat = { interval = "1m" }
telemetry = {}
tap = {})");
    EXPECT_EQ(vector.poll_interval, "15s");
    EXPECT_EQ(vector.telemetry, AgentTelemetry{});  // an empty table is enabled telemetry
    EXPECT_TRUE(vector.telemetry->enabled);
    EXPECT_EQ(vector.tap, Tap{});  // an empty table is a tap that is not enabled
    expect_round_trip(vector);

    auto logstash = read_settings<LogstashSettings>("logstash", R"(pollInterval = "15s"
projectedLabels = ["a"]
heartbeat = { interval = "1m", caFile = "/etc/ssl/ca.pem" }
tap = { enabled = true })");
    EXPECT_EQ(logstash.heartbeat, (LogstashHeartbeat{"1m", "/etc/ssl/ca.pem"}));
    expect_round_trip(logstash);

    auto alloy = read_settings<AlloySettings>("alloy", R"(pollInterval = "1m"
stabilityLevel = "public-preview"
communityComponents = true
projectedLabels = ["a"]
heartbeat = {}
tap = [true, 60])");
    EXPECT_EQ(alloy.stability_level, StabilityLevel::PublicPreview);
    EXPECT_TRUE(alloy.community_components);
    EXPECT_EQ(alloy.tap, (Tap{true, 60u, std::nullopt, {}}));
    expect_round_trip(alloy);

    EXPECT_EQ(read_settings<OtelcolSettings>("otelcol", R"(projectedLabels = ["a"])").projected_labels,
              std::vector<std::string>{"a"});
}

TEST(SettingsRecord, PlatformSettingsReadEveryField) {
    auto tests = read_settings<TestSettings>("tests", R"(metricLabels = ["suite"]
failedRunsKept = 0
passedRunsKept = 4294967295
suiteRunsKept = 20)");
    EXPECT_EQ(tests, (TestSettings{{"suite"}, 0u, 4294967295u, 20u}));
    expect_round_trip(tests);
    EXPECT_EQ(read_json<TestSettings>(R"([["a","b"]])"), (TestSettings{{"a", "b"}, {}, {}, {}}));

    EXPECT_EQ(read_settings<UsageSettings>("usage", R"(metricLabels = ["site"])").metric_labels,
              std::vector<std::string>{"site"});

    auto retention = read_settings<RetentionSettings>("retention", R"(statusEvents = "30d"
agentLogs = "7d"
secretDeliveries = "90d"
artifactsUnreferenced = "14d"
silentAgents = "whenever"
diagnostics = "3d")");
    EXPECT_EQ(retention, (RetentionSettings{"30d", "7d", "90d", "14d", "whenever", "3d"}));
    expect_round_trip(retention);

    auto assistant = read_settings<AssistantSettings>("assistant", R"(defaultModel = "large"
promptAddendum = "Be brief."
mcp = true)");
    EXPECT_EQ(assistant, (AssistantSettings{"large", "Be brief.", true}));
    expect_round_trip(assistant);

    auto alerting = read_settings<AlertingSettings>("alerting", R"(labels = ["team"]
requiredTags = ["owner"]
requiredAnyTags = ["a", "b"]
forbiddenTags = ["tmp"]
forbiddenAlertLabels = ["x", "x"])");
    EXPECT_EQ(alerting, (AlertingSettings{{"team"}, {"owner"}, {"a", "b"}, {"tmp"}, {"x", "x"}}));
    expect_round_trip(alerting);
}

TEST(SettingsRecord, EmptyFormsAndWrittenDefaults) {
    EXPECT_EQ(read_json<TelegrafSettings>("[]"), TelegrafSettings{});
    EXPECT_EQ(read_json<RetentionSettings>("{}"), RetentionSettings{});
    EXPECT_EQ(read_json<AssistantSettings>("[]"), AssistantSettings{});
    EXPECT_EQ(read_json<AgentTelemetry>("[]"), AgentTelemetry{});
    EXPECT_EQ(read_json<TelegrafSettings>(R"(["30s"])").watch_interval, "30s");
    EXPECT_FALSE(read_json<VectorSettings>(R"({"heartbeat":null,"tap":null})").tap);
    // Both enabled flags are always written; false booleans and empty lists are not.
    EXPECT_EQ(written(Tap{}), R"({"enabled":false})");
    EXPECT_EQ(written(AgentTelemetry{}), R"({"enabled":true})");
    EXPECT_EQ(written(AlloySettings{}), "{}");
    EXPECT_EQ(written(AssistantSettings{}), "{}");
}

TEST(SettingsRecord, Failures) {
    const FailureCase telegraf_cases[] = {
        {R"({"pollInterval":"30s"})",
         "pollInterval: unknown field `pollInterval`, expected one of `watchInterval`, `heartbeat`, `status`, "
         "`telemetry`, `projectedLabels`, `hostTag`, `tap`"},
        {R"({"watchInterval":30})", "watchInterval: invalid type: integer `30`, expected a string"},
        {R"({"hostTag":"Inventory"})", "hostTag: unknown variant `Inventory`, expected one of `lowercase`, "
                                       "`inventory`, `agent`"},
        {R"({"heartbeat":{"caFile":"/ca.pem"}})",
         "heartbeat.caFile: unknown field `caFile`, expected one of `interval`, `logLevel`, `logLimit`"},
        {R"({"heartbeat":{"logLimit":-5}})", "heartbeat.logLimit: invalid value: integer `-5`, expected u32"},
        {R"({"heartbeat":"1m"})", R"(heartbeat: invalid type: string "1m", expected struct Heartbeat)"},
        {R"({"tap":{"maxSeconds":4294967296}})", "tap.maxSeconds: invalid value: integer `4294967296`, expected u32"},
        {R"({"tap":{"maxSeconds":60.0}})", "tap.maxSeconds: invalid type: floating point `60.0`, expected u32"},
        {R"({"tap":{"maxSeconds":"60"}})", R"(tap.maxSeconds: invalid type: string "60", expected u32)"},
        {R"({"tap":{"maxSecond":60}})",
         "tap.maxSecond: unknown field `maxSecond`, expected one of `enabled`, `maxSeconds`, `maxEvents`, `redact`"},
        {R"({"tap":{"enabled":null}})", "tap.enabled: invalid type: null, expected a boolean"},
        {R"({"telemetry":{"selector":"debug=yes"}})", "telemetry.selector: selector must be a table"},
        {R"({"projectedLabels":"site"})", R"(projectedLabels: invalid type: string "site", expected a sequence)"},
        {R"({"projectedLabels":["site",1]})", "projectedLabels[1]: invalid type: integer `1`, expected a string"},
        {R"([null,null,null,null,[],null,null,1])", "invalid length 8, expected fewer elements in array"},
    };
    expect_failures<TelegrafSettings>(telegraf_cases);

    EXPECT_EQ(read_failure<LogstashSettings>(R"({"heartbeat":{"logLevel":"info"}})"),
              "heartbeat.logLevel: unknown field `logLevel`, expected `interval` or `caFile`");
    EXPECT_EQ(read_failure<AlloySettings>(R"({"stabilityLevel":1})"),
              "stabilityLevel: invalid type: integer `1`, expected string or map");
    EXPECT_EQ(read_failure<OtelcolSettings>(R"({"projectedLabels":[],"tap":{}})"),
              "tap: unknown field `tap`, expected `projectedLabels`");
    EXPECT_EQ(read_failure<UsageSettings>(R"({"metriclabels":[]})"),
              "metriclabels: unknown field `metriclabels`, expected `metricLabels`");
    EXPECT_EQ(read_failure<RetentionSettings>(R"({"silentAgents":1})"),
              "silentAgents: invalid type: integer `1`, expected a string");
    EXPECT_EQ(read_failure<RetentionSettings>("[null,null,null,null,null,null,null]"),
              "invalid length 7, expected fewer elements in array");
    EXPECT_EQ(read_failure<AssistantSettings>(R"({"mcp":"true"})"),
              R"(mcp: invalid type: string "true", expected a boolean)");
    EXPECT_EQ(read_failure<TestSettings>(R"({"failedRunsKept":10.0})"),
              "failedRunsKept: invalid type: floating point `10.0`, expected u32");
}

}  // namespace
}  // namespace wm::spec
