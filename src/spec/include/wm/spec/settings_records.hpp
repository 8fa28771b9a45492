#pragma once
// The records of Settings documents. A Settings document's metadata name picks
// the record its `spec` is read into: six agent kinds ("telegraf",
// "elastic-agent", "vector", "logstash", "alloy", "otelcol") and five platform
// functions ("tests", "usage", "retention", "assistant", "alerting"). No field
// of these records is required.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "wm/core/json_fwd.hpp"
#include "wm/core/result.hpp"
#include "wm/core/selector.hpp"
#include "wm/spec/record_fwd.hpp"

namespace wm::spec {

// The stability level an Alloy agent runs at.
enum class StabilityLevel { Experimental, PublicPreview, GenerallyAvailable };
// How a Telegraf agent's host tag is set.
enum class HostTag { Lowercase, Inventory, Agent };

template <>
struct EnumTraits<StabilityLevel> {
    static std::span<const std::string_view> names();
};
template <>
struct EnumTraits<HostTag> {
    static std::span<const std::string_view> names();
};

// --- parts shared by the agent settings ----------------------------------------

// Limits of live taps of an agent's events.
struct Tap {
    bool enabled = false;
    std::optional<std::uint32_t> max_seconds;
    std::optional<std::uint32_t> max_events;
    std::vector<std::string> redact;

    static const RecordDef<Tap>& schema();
    bool operator==(const Tap&) const = default;
};

// The agent's own telemetry; an empty table means enabled.
struct AgentTelemetry {
    bool enabled = true;
    std::optional<std::string> interval;  // a duration text
    std::optional<LabelSelector> selector;

    static const RecordDef<AgentTelemetry>& schema();
    bool operator==(const AgentTelemetry&) const = default;
};

struct Heartbeat {
    std::optional<std::string> interval;  // a duration text
    std::optional<std::string> log_level;
    std::optional<std::uint32_t> log_limit;

    static const RecordDef<Heartbeat>& schema();
    bool operator==(const Heartbeat&) const = default;
};

struct HeartbeatStatus {
    std::optional<std::string> fail;
    std::optional<std::string> warn;

    static const RecordDef<HeartbeatStatus>& schema();
    bool operator==(const HeartbeatStatus&) const = default;
};

struct LogstashHeartbeat {
    std::optional<std::string> interval;  // a duration text
    std::optional<std::string> ca_file;

    static const RecordDef<LogstashHeartbeat>& schema();
    bool operator==(const LogstashHeartbeat&) const = default;
};

// --- agent settings --------------------------------------------------------------

struct TelegrafSettings {
    std::optional<std::string> watch_interval;  // a duration text
    std::optional<Heartbeat> heartbeat;
    std::optional<HeartbeatStatus> status;
    std::optional<AgentTelemetry> telemetry;
    std::vector<std::string> projected_labels;
    std::optional<HostTag> host_tag;
    std::optional<Tap> tap;

    static const RecordDef<TelegrafSettings>& schema();
    bool operator==(const TelegrafSettings&) const = default;
};

struct ElasticSettings {
    std::optional<std::string> poll_timeout;  // a duration text
    std::vector<std::string> projected_labels;
    std::optional<std::string> upgrade_source_uri;

    static const RecordDef<ElasticSettings>& schema();
    bool operator==(const ElasticSettings&) const = default;
};

struct VectorSettings {
    std::optional<std::string> poll_interval;  // a duration text
    std::optional<Heartbeat> heartbeat;
    std::vector<std::string> projected_labels;
    std::optional<AgentTelemetry> telemetry;
    std::optional<Tap> tap;

    static const RecordDef<VectorSettings>& schema();
    bool operator==(const VectorSettings&) const = default;
};

struct LogstashSettings {
    std::optional<std::string> poll_interval;  // a duration text
    std::optional<LogstashHeartbeat> heartbeat;
    std::vector<std::string> projected_labels;
    std::optional<Tap> tap;

    static const RecordDef<LogstashSettings>& schema();
    bool operator==(const LogstashSettings&) const = default;
};

struct AlloySettings {
    std::optional<std::string> poll_interval;  // a duration text
    std::optional<StabilityLevel> stability_level;
    bool community_components = false;
    std::optional<Heartbeat> heartbeat;
    std::vector<std::string> projected_labels;
    std::optional<Tap> tap;

    static const RecordDef<AlloySettings>& schema();
    bool operator==(const AlloySettings&) const = default;
};

struct OtelcolSettings {
    std::vector<std::string> projected_labels;

    static const RecordDef<OtelcolSettings>& schema();
    bool operator==(const OtelcolSettings&) const = default;
};

// --- platform settings -------------------------------------------------------------

struct TestSettings {
    std::vector<std::string> metric_labels;
    std::optional<std::uint32_t> failed_runs_kept;
    std::optional<std::uint32_t> passed_runs_kept;
    std::optional<std::uint32_t> suite_runs_kept;

    static const RecordDef<TestSettings>& schema();
    bool operator==(const TestSettings&) const = default;
};

struct UsageSettings {
    std::vector<std::string> metric_labels;

    static const RecordDef<UsageSettings>& schema();
    bool operator==(const UsageSettings&) const = default;
};

// How long the platform keeps each kind of record; every value a duration text.
struct RetentionSettings {
    std::optional<std::string> status_events;
    std::optional<std::string> agent_logs;
    std::optional<std::string> secret_deliveries;
    std::optional<std::string> artifacts_unreferenced;
    std::optional<std::string> silent_agents;
    std::optional<std::string> diagnostics;

    static const RecordDef<RetentionSettings>& schema();
    bool operator==(const RetentionSettings&) const = default;
};

struct AssistantSettings {
    std::optional<std::string> default_model;
    std::optional<std::string> prompt_addendum;
    bool mcp = false;

    static const RecordDef<AssistantSettings>& schema();
    bool operator==(const AssistantSettings&) const = default;
};

struct AlertingSettings {
    std::vector<std::string> labels;
    std::vector<std::string> required_tags;
    std::vector<std::string> required_any_tags;
    std::vector<std::string> forbidden_tags;
    std::vector<std::string> forbidden_alert_labels;

    static const RecordDef<AlertingSettings>& schema();
    bool operator==(const AlertingSettings&) const = default;
};

// --- choosing the record by the Settings object's name -------------------------------

// One alternative per Settings object, in the order of settings_object_names().
using SettingsRecord =
    std::variant<TelegrafSettings, ElasticSettings, VectorSettings, LogstashSettings, AlloySettings,
                 OtelcolSettings, TestSettings, UsageSettings, RetentionSettings, AssistantSettings,
                 AlertingSettings>;

// "telegraf", "elastic-agent", "vector", "logstash", "alloy", "otelcol",
// "tests", "usage", "retention", "assistant", "alerting".
std::span<const std::string_view> settings_object_names();

// The name of the Settings object whose record `record` is.
std::string_view settings_object_name(const SettingsRecord& record);

// Reads `spec` into the record that the Settings object `name` selects
// (matched exactly). Failures: "unknown Settings object {name, quoted};
// expected one of telegraf, elastic-agent, ..., alerting", or the read
// failure text ("{path}: {message}", the message alone at the root).
Result<SettingsRecord> read_settings_record(std::string_view name, const Json& spec);

// The spec value of a settings record.
Json settings_record_to_json(const SettingsRecord& record);

}  // namespace wm::spec
