// Settings, RolloutPolicy and Placement rules: durations that must parse, the
// limits of taps and telemetry, the upgrade source, retention and alerting
// names; rollout stages and guardrails; the label a placement sets.

#include <set>
#include <string>
#include <type_traits>

#include "kind_rules.hpp"
#include "wm/core/duration.hpp"
#include "wm/core/names.hpp"
#include "wm/core/quoted.hpp"
#include "wm/core/selector.hpp"
#include "wm/spec/diagnostic.hpp"

namespace wm::spec {

namespace {

constexpr std::uint64_t kMinTelemetrySeconds = 15;
constexpr std::uint64_t kMaxTelemetrySeconds = 300;
constexpr std::uint32_t kMaxTapSeconds = 300;
constexpr std::uint32_t kMaxTapEvents = 500;
constexpr std::uint64_t kMinAlloyPollSeconds = 10;
constexpr std::uint64_t kMinSilentAgentsSeconds = 86'400;

class SettingsRules {
public:
    SettingsRules(std::string_view file, Findings& findings) : file_(file), findings_(findings) {}

    void operator()(const TelegrafSettings& s) {
        telemetry_interval(s.telemetry);
        tap("telegraf", s.tap);
        duration("watchInterval", s.watch_interval);
        heartbeat_interval(s.heartbeat);
    }
    void operator()(const ElasticSettings& s) {
        duration("pollTimeout", s.poll_timeout);
        if (s.upgrade_source_uri && !s.upgrade_source_uri->starts_with("https://")) {
            add("settings.upgrade_source", "upgradeSourceUri " + quoted(*s.upgrade_source_uri) + " is not an https:// URL",
                "spec.upgradeSourceUri");
        }
    }
    void operator()(const VectorSettings& s) {
        telemetry_interval(s.telemetry);
        tap("vector", s.tap);
        duration("pollInterval", s.poll_interval);
        heartbeat_interval(s.heartbeat);
    }
    void operator()(const LogstashSettings& s) {
        tap("logstash", s.tap);
        duration("pollInterval", s.poll_interval);
        heartbeat_interval(s.heartbeat);
    }
    void operator()(const AlloySettings& s) {
        tap("alloy", s.tap);
        if (auto poll = parsed(s.poll_interval); poll && poll->seconds < kMinAlloyPollSeconds) {
            add("alloy.poll_interval", "pollInterval must be 10s or more (Alloy's minimum poll_frequency)",
                "spec.pollInterval");
        }
        duration("pollInterval", s.poll_interval);
        heartbeat_interval(s.heartbeat);
    }
    void operator()(const RetentionSettings& s) {
        duration("statusEvents", s.status_events);
        duration("agentLogs", s.agent_logs);
        duration("secretDeliveries", s.secret_deliveries);
        duration("artifactsUnreferenced", s.artifacts_unreferenced);
        duration("silentAgents", s.silent_agents);
        duration("diagnostics", s.diagnostics);
        if (auto silent = parsed(s.silent_agents); silent && silent->seconds < kMinSilentAgentsSeconds) {
            add("settings.silent_agents", "silentAgents " + quoted(*s.silent_agents) + " is shorter than 1d",
                "spec.silentAgents");
        }
    }
    void operator()(const AlertingSettings& s) {
        if (std::set<std::string_view>(s.labels.begin(), s.labels.end()).size() != s.labels.size()) {
            add("settings.alerting", "labels must be distinct", "spec.labels");
        }
        for (const auto* list : {&s.labels, &s.required_tags, &s.required_any_tags, &s.forbidden_tags,
                                 &s.forbidden_alert_labels}) {
            for (const std::string& name : *list) {
                if (!is_label_name(name)) add("settings.alerting", quoted(name) + " is not a label name", "spec");
            }
        }
    }
    // Otelcol, tests, usage and assistant settings have no rules.
    template <class Other>
    void operator()(const Other&) {}

private:
    void add(std::string_view code, std::string message, std::string_view path) {
        add_finding(findings_, file_, code, std::move(message), path);
    }

    // The value of a present duration text that parses.
    static std::optional<Duration> parsed(const std::optional<std::string>& text) {
        if (!text) return std::nullopt;
        auto value = parse_duration(*text);
        if (!value) return std::nullopt;
        return *value;
    }

    void duration(std::string_view field, const std::optional<std::string>& text) {
        if (text && !parse_duration(*text)) {
            add("spec.invalid_duration", "invalid duration " + quoted(*text), "spec." + std::string(field));
        }
    }

    // A missing heartbeat has no interval.
    template <class Heartbeat>
    void heartbeat_interval(const std::optional<Heartbeat>& heartbeat) {
        if (heartbeat) duration("heartbeat.interval", heartbeat->interval);
    }

    void telemetry_interval(const std::optional<AgentTelemetry>& telemetry) {
        if (!telemetry || !telemetry->interval) return;
        auto value = parse_duration(*telemetry->interval);
        if (value && value->nanos == 0 && value->seconds >= kMinTelemetrySeconds &&
            value->seconds <= kMaxTelemetrySeconds) {
            return;
        }
        add("settings.telemetry_interval", "telemetry.interval must be whole seconds from 15s to 5m",
            "spec.telemetry.interval");
    }

    void tap(std::string_view agent, const std::optional<Tap>& tap) {
        if (!tap) return;
        const std::string prefix(agent);
        if (tap->max_seconds && (*tap->max_seconds == 0 || *tap->max_seconds > kMaxTapSeconds)) {
            add(prefix + ".tap_seconds", "tap.maxSeconds must be 1 to 300", "spec.tap.maxSeconds");
        }
        if (tap->max_events && (*tap->max_events == 0 || *tap->max_events > kMaxTapEvents)) {
            add(prefix + ".tap_events", "tap.maxEvents must be 1 to 500", "spec.tap.maxEvents");
        }
        for (const std::string& key : tap->redact) {
            if (key.empty()) {
                add(prefix + ".tap_redact", "tap.redact holds non-empty keys", "spec.tap.redact");
                break;
            }
        }
    }

    // Non-empty ASCII letters, digits and '_', not starting with a digit or "__".
    static bool is_label_name(std::string_view text) {
        if (text.empty() || text.starts_with("__")) return false;
        if (text.front() >= '0' && text.front() <= '9') return false;
        for (char c : text) {
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
        }
        return true;
    }

    std::string_view file_;
    Findings& findings_;
};

}  // namespace

void check_settings(std::string_view file, const SettingsRecord& settings, Findings& findings) {
    std::visit(SettingsRules(file, findings), settings);
}

void check_rollout_policy(std::string_view file, const RolloutPolicy& policy, Findings& findings) {
    if (policy.stages.empty()) {
        add_finding(findings, file, "rollout.no_stages", "a RolloutPolicy needs at least one stage", "spec.stages");
    }
    for (const Stage& stage : policy.stages) {
        if (stage.bake_time && !parse_duration(*stage.bake_time)) {
            add_finding(findings, file, "spec.invalid_duration", "invalid bakeTime " + quoted(*stage.bake_time));
        }
    }
    const Guardrails& guardrails = policy.guardrails;
    for (const auto& ratio : {guardrails.min_in_sync_ratio, guardrails.max_health_regression,
                              guardrails.max_not_reporting}) {
        // Written so that NaN is out of range.
        if (ratio && !(*ratio >= 0.0 && *ratio <= 1.0)) {
            add_finding(findings, file, "rollout.guardrail_range", "guardrails are ratios between 0 and 1",
                        "spec.guardrails");
        }
    }
}

void check_placement(std::string_view file, const Placement& placement, Findings& findings) {
    if (placement.label.size() != 1) {
        add_finding(findings, file, "placement.label", "label sets exactly one key", "spec.label");
    }
    for (const auto& [key, value] : placement.label) {
        if (!check_label_key(key) || !is_valid_label_value(value)) {
            add_finding(findings, file, "placement.label", "invalid label " + quoted(key), "spec.label");
        }
    }
    if (placement.grace && !parse_duration(*placement.grace)) {
        add_finding(findings, file, "spec.invalid_duration", "invalid grace " + quoted(*placement.grace),
                    "spec.grace");
    }
    if (placement.spread && !check_label_key(*placement.spread)) {
        add_finding(findings, file, "placement.spread", "invalid spread key " + quoted(*placement.spread),
                    "spec.spread");
    }
}

}  // namespace wm::spec
