// Pipeline, Attachment and Environment rules: the inputs a pipeline publishes,
// what an attachment connects, and the values an environment holds.

#include <algorithm>
#include <string>

#include "char_classes.hpp"
#include "kind_rules.hpp"
#include "wm/core/json.hpp"
#include "wm/core/names.hpp"
#include "wm/core/quoted.hpp"
#include "wm/core/segments.hpp"
#include "wm/spec/diagnostic.hpp"
#include "wm/spec/instance_keys.hpp"

namespace wm::spec {

namespace {

// sources.<type>[.<anything>] with the profile's source type.
bool is_source_of_type(std::string_view source, std::string_view type) {
    auto pieces = split_into_segments(source, '.');
    return (pieces.size() == 2 || pieces.size() == 3) && pieces[0] == "sources" && pieces[1] == type;
}

// Non-empty ASCII letters, digits, '_' and '$'.
bool is_value_name(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$'))
            return false;
    }
    return true;
}

bool is_scalar(const Json& value) { return value.is_boolean() || value.is_number() || value.is_string(); }

// The value rule of one environment entry.
void check_environment_value(std::string_view file, const std::string& name, const Json& value,
                             const std::string& path, Findings& findings) {
    if (value.is_null() || (value.is_array() && !std::all_of(value.begin(), value.end(), is_scalar))) {
        add_finding(findings, file, "environment.value",
                    name + ": a value is a string, number, boolean, list of them or { secretRef = \"<Secret>\" }", path);
        return;
    }
    if (!value.is_object()) return;
    const Json* secret_ref = value.size() == 1 ? json::member(value, "secretRef") : nullptr;
    if (secret_ref == nullptr || !secret_ref->is_string()) {
        add_finding(findings, file, "environment.value", name + ": a table value is { secretRef = \"<Secret>\" }",
                    path);
        return;
    }
    const auto& secret = secret_ref->get_ref<const std::string&>();
    if (!is_word_identifier(secret)) {
        add_finding(findings, file, "environment.value", "secretRef " + quoted(secret) + " is not a Secret name", path);
    }
}

}  // namespace

std::string_view profile_source_type(InputProfile profile) {
    switch (profile) {
        case InputProfile::PrometheusRemoteWrite: return "prometheus_remote_write";
        case InputProfile::OtlpHttp:
        case InputProfile::OtlpGrpc: return "opentelemetry";
        case InputProfile::Influxdb: return "http_server";
        case InputProfile::Kafka: return "kafka";
        case InputProfile::ElasticBeats: return "logstash";
        case InputProfile::Syslog: return "syslog";
    }
    return {};
}

void check_pipeline(std::string_view file, const Pipeline& pipeline, Findings& findings) {
    if (pipeline.inputs.empty()) {
        add_finding(findings, file, "pipeline.inputs", "a pipeline publishes at least one input", "spec.inputs");
    }
    for (const auto& [name, input] : pipeline.inputs) {
        const std::string path = "spec.inputs." + name;
        if (!char_classes::is_name_piece(name)) {
            add_finding(findings, file, "pipeline.input_name", "input name " + quoted(name) + " must match [a-z0-9_-]+",
                        path);
        }
        std::string_view type = profile_source_type(input.profile);
        if (!is_source_of_type(input.source, type)) {
            add_finding(findings, file, "pipeline.source",
                        "source " + quoted(input.source) + " is not a sources." + std::string(type) +
                            "[.<name>] instance key",
                        path + ".source");
        }
        if (!input.url.starts_with("https://") && !input.url.starts_with("http://")) {
            add_finding(findings, file, "pipeline.url", "url " + quoted(input.url) + " is not an HTTP(S) URL",
                        path + ".url");
        }
        if (input.username.empty()) {
            add_finding(findings, file, "pipeline.username", "username is empty", path + ".username");
        }
    }
}

void check_attachment(std::string_view file, const Attachment& attachment, Findings& findings) {
    if (attachment.pipeline.empty() || attachment.input.empty()) {
        add_finding(findings, file, "attachment.input", "an attachment names a pipeline and its input", "spec.input");
    }
    const auto& measurements = attachment.measurements;
    if (std::any_of(measurements.begin(), measurements.end(), [](const std::string& m) { return m.empty(); })) {
        add_finding(findings, file, "attachment.measurements", "measurements are non-empty names or patterns",
                    "spec.measurements");
    }
    if (attachment.agent_kind == AgentKind::Alloy && !measurements.empty()) {
        add_finding(findings, file, "attachment.measurements",
                    "measurements are for telegraf; alloy layers choose what they forward to the attachment",
                    "spec.measurements");
    }
    if (attachment.agent_kind == AgentKind::WendlemarchAgent || attachment.agent_kind == AgentKind::Otelcol) {
        add_finding(findings, file, "attachment.agent_kind",
                    "attachments are for telegraf, alloy, vector, elastic-agent or logstash agents", "spec.agentKind");
    }
}

void check_environment(std::string_view file, const Environment& environment, Findings& findings) {
    for (const auto& [name, value] : environment.values) {
        const std::string path = "spec.values." + name;
        if (!is_value_name(name)) {
            add_finding(findings, file, "environment.value_name", quoted(name) + " is not a parameter or secret name",
                        path);
        }
        check_environment_value(file, name, value, path, findings);
    }
}

}  // namespace wm::spec
