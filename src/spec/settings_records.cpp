#include "wm/spec/settings_records.hpp"

#include <array>
#include <utility>

#include "wm/core/quoted.hpp"
#include "wm/spec/reader.hpp"

namespace wm::spec {

namespace {
constexpr std::array<std::string_view, 3> kStabilityLevelNames = {"experimental", "public-preview",
                                                                  "generally-available"};
constexpr std::array<std::string_view, 3> kHostTagNames = {"lowercase", "inventory", "agent"};
}  // namespace

std::span<const std::string_view> EnumTraits<StabilityLevel>::names() { return kStabilityLevelNames; }
std::span<const std::string_view> EnumTraits<HostTag>::names() { return kHostTagNames; }

// --- shared parts ------------------------------------------------------------------

const RecordDef<Tap>& Tap::schema() {
    static const RecordDef<Tap> def{
        "Tap",
        {
            defaulted("enabled", &Tap::enabled, false).always_written(),
            optional("maxSeconds", &Tap::max_seconds),
            optional("maxEvents", &Tap::max_events),
            defaulted("redact", &Tap::redact),
        },
    };
    return def;
}

const RecordDef<AgentTelemetry>& AgentTelemetry::schema() {
    static const RecordDef<AgentTelemetry> def{
        "AgentTelemetry",
        {
            defaulted("enabled", &AgentTelemetry::enabled, true).always_written(),
            optional("interval", &AgentTelemetry::interval),
            optional("selector", &AgentTelemetry::selector),
        },
    };
    return def;
}

const RecordDef<Heartbeat>& Heartbeat::schema() {
    static const RecordDef<Heartbeat> def{
        "Heartbeat",
        {
            optional("interval", &Heartbeat::interval),
            optional("logLevel", &Heartbeat::log_level),
            optional("logLimit", &Heartbeat::log_limit),
        },
    };
    return def;
}

const RecordDef<HeartbeatStatus>& HeartbeatStatus::schema() {
    static const RecordDef<HeartbeatStatus> def{
        "HeartbeatStatus",
        {
            optional("fail", &HeartbeatStatus::fail),
            optional("warn", &HeartbeatStatus::warn),
        },
    };
    return def;
}

const RecordDef<LogstashHeartbeat>& LogstashHeartbeat::schema() {
    static const RecordDef<LogstashHeartbeat> def{
        "LogstashHeartbeat",
        {
            optional("interval", &LogstashHeartbeat::interval),
            optional("caFile", &LogstashHeartbeat::ca_file),
        },
    };
    return def;
}

// --- agent settings ------------------------------------------------------------------

const RecordDef<TelegrafSettings>& TelegrafSettings::schema() {
    static const RecordDef<TelegrafSettings> def{
        "TelegrafSettings",
        {
            optional("watchInterval", &TelegrafSettings::watch_interval),
            optional("heartbeat", &TelegrafSettings::heartbeat),
            optional("status", &TelegrafSettings::status),
            optional("telemetry", &TelegrafSettings::telemetry),
            defaulted("projectedLabels", &TelegrafSettings::projected_labels),
            optional("hostTag", &TelegrafSettings::host_tag),
            optional("tap", &TelegrafSettings::tap),
        },
    };
    return def;
}

const RecordDef<ElasticSettings>& ElasticSettings::schema() {
    static const RecordDef<ElasticSettings> def{
        "ElasticSettings",
        {
            optional("pollTimeout", &ElasticSettings::poll_timeout),
            defaulted("projectedLabels", &ElasticSettings::projected_labels),
            optional("upgradeSourceUri", &ElasticSettings::upgrade_source_uri),
        },
    };
    return def;
}

const RecordDef<VectorSettings>& VectorSettings::schema() {
    static const RecordDef<VectorSettings> def{
        "VectorSettings",
        {
            optional("pollInterval", &VectorSettings::poll_interval),
            optional("heartbeat", &VectorSettings::heartbeat),
            defaulted("projectedLabels", &VectorSettings::projected_labels),
            optional("telemetry", &VectorSettings::telemetry),
            optional("tap", &VectorSettings::tap),
        },
    };
    return def;
}

const RecordDef<LogstashSettings>& LogstashSettings::schema() {
    static const RecordDef<LogstashSettings> def{
        "LogstashSettings",
        {
            optional("pollInterval", &LogstashSettings::poll_interval),
            optional("heartbeat", &LogstashSettings::heartbeat),
            defaulted("projectedLabels", &LogstashSettings::projected_labels),
            optional("tap", &LogstashSettings::tap),
        },
    };
    return def;
}

const RecordDef<AlloySettings>& AlloySettings::schema() {
    static const RecordDef<AlloySettings> def{
        "AlloySettings",
        {
            optional("pollInterval", &AlloySettings::poll_interval),
            optional("stabilityLevel", &AlloySettings::stability_level),
            defaulted("communityComponents", &AlloySettings::community_components, false),
            optional("heartbeat", &AlloySettings::heartbeat),
            defaulted("projectedLabels", &AlloySettings::projected_labels),
            optional("tap", &AlloySettings::tap),
        },
    };
    return def;
}

const RecordDef<OtelcolSettings>& OtelcolSettings::schema() {
    static const RecordDef<OtelcolSettings> def{
        "OtelcolSettings", {defaulted("projectedLabels", &OtelcolSettings::projected_labels)}};
    return def;
}

// --- platform settings -----------------------------------------------------------------

const RecordDef<TestSettings>& TestSettings::schema() {
    static const RecordDef<TestSettings> def{
        "TestSettings",
        {
            defaulted("metricLabels", &TestSettings::metric_labels),
            optional("failedRunsKept", &TestSettings::failed_runs_kept),
            optional("passedRunsKept", &TestSettings::passed_runs_kept),
            optional("suiteRunsKept", &TestSettings::suite_runs_kept),
        },
    };
    return def;
}

const RecordDef<UsageSettings>& UsageSettings::schema() {
    static const RecordDef<UsageSettings> def{"UsageSettings",
                                              {defaulted("metricLabels", &UsageSettings::metric_labels)}};
    return def;
}

const RecordDef<RetentionSettings>& RetentionSettings::schema() {
    static const RecordDef<RetentionSettings> def{
        "RetentionSettings",
        {
            optional("statusEvents", &RetentionSettings::status_events),
            optional("agentLogs", &RetentionSettings::agent_logs),
            optional("secretDeliveries", &RetentionSettings::secret_deliveries),
            optional("artifactsUnreferenced", &RetentionSettings::artifacts_unreferenced),
            optional("silentAgents", &RetentionSettings::silent_agents),
            optional("diagnostics", &RetentionSettings::diagnostics),
        },
    };
    return def;
}

const RecordDef<AssistantSettings>& AssistantSettings::schema() {
    static const RecordDef<AssistantSettings> def{
        "AssistantSettings",
        {
            optional("defaultModel", &AssistantSettings::default_model),
            optional("promptAddendum", &AssistantSettings::prompt_addendum),
            defaulted("mcp", &AssistantSettings::mcp, false),
        },
    };
    return def;
}

const RecordDef<AlertingSettings>& AlertingSettings::schema() {
    static const RecordDef<AlertingSettings> def{
        "AlertingSettings",
        {
            defaulted("labels", &AlertingSettings::labels),
            defaulted("requiredTags", &AlertingSettings::required_tags),
            defaulted("requiredAnyTags", &AlertingSettings::required_any_tags),
            defaulted("forbiddenTags", &AlertingSettings::forbidden_tags),
            defaulted("forbiddenAlertLabels", &AlertingSettings::forbidden_alert_labels),
        },
    };
    return def;
}

// --- choosing by name ------------------------------------------------------------------

namespace {

// In the order of the SettingsRecord alternatives.
constexpr std::array<std::string_view, 11> kSettingsObjectNames = {
    "telegraf", "elastic-agent", "vector", "logstash", "alloy", "otelcol",
    "tests",    "usage",         "retention", "assistant", "alerting",
};
static_assert(kSettingsObjectNames.size() == std::variant_size_v<SettingsRecord>);

template <std::size_t I>
Result<SettingsRecord> read_alternative(const Json& spec) {
    using T = std::variant_alternative_t<I, SettingsRecord>;
    auto record = read_value<T>(spec);
    if (!record) return fail(record.error().message());
    return SettingsRecord(std::in_place_index<I>, std::move(*record));
}

using ReadFn = Result<SettingsRecord> (*)(const Json&);

template <std::size_t... I>
constexpr std::array<ReadFn, sizeof...(I)> make_readers(std::index_sequence<I...>) {
    return {&read_alternative<I>...};
}

constexpr auto kSettingsReaders = make_readers(std::make_index_sequence<kSettingsObjectNames.size()>{});

}  // namespace

std::span<const std::string_view> settings_object_names() { return kSettingsObjectNames; }

std::string_view settings_object_name(const SettingsRecord& record) {
    return kSettingsObjectNames[record.index()];
}

Result<SettingsRecord> read_settings_record(std::string_view name, const Json& spec) {
    for (std::size_t i = 0; i < kSettingsObjectNames.size(); ++i) {
        if (kSettingsObjectNames[i] == name) return kSettingsReaders[i](spec);
    }
    std::string expected;
    for (std::size_t i = 0; i < kSettingsObjectNames.size(); ++i) {
        if (i > 0) expected += ", ";
        expected += kSettingsObjectNames[i];
    }
    return fail("unknown Settings object " + quoted(name) + "; expected one of " + expected);
}

Json settings_record_to_json(const SettingsRecord& record) {
    return std::visit([](const auto& r) { return to_json_value(r); }, record);
}

}  // namespace wm::spec
