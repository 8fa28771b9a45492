// Layer, Route, Settings, Usage and Environment files through the whole road:
// the kinds' findings among the shared ones, sorted by message.

#include <gtest/gtest.h>

#include <string>

#include "wm/spec/validate.hpp"

namespace wm::spec {
namespace {

// "code|path|message" per finding, in the order answered; "ok" when accepted.
std::string findings_of(std::string_view path, std::string_view text) {
    auto file = validate_spec_file(path, text);
    if (file) return "ok";
    std::string out;
    for (const Diagnostic& d : file.diagnostics()) {
        EXPECT_EQ(d.file, std::string(path));
        if (!out.empty()) out += "\n";
        out += d.code + "|" + d.path.value_or("") + "|" + d.message;
    }
    return out;
}

std::string document(std::string_view kind, std::string_view name, std::string_view spec) {
    return "apiVersion = \"v1\"\nkind = \"" + std::string(kind) + "\"\n[metadata]\nname = \"" + std::string(name) +
           "\"\nowner = \"ops\"\n[spec]\n" + std::string(spec);
}

TEST(ConfigKindFiles, FindingsSortedByMessage) {
    EXPECT_EQ(findings_of("layers/web.toml", document("Layer", "web", R"(precedence = 0
agentKind = "telegraf"
selector = {}
[spec.instances."settings.global"]
[spec.instances."inputs.CPU"]
[spec.instances."input.cpu"]
)")),
              "spec.instance_key|spec.instances.\"input.cpu\"|instance key \"input.cpu\": section must be one of "
              "inputs, outputs, processors, aggregators, secretstores, settings\n"
              "spec.instance_key|spec.instances.\"inputs.CPU\"|instance key \"inputs.CPU\" must be "
              "<section>.<plugin>[.<name>]\n"
              "spec.instance_key|spec.instances.\"settings.global\"|instance key \"settings.global\": settings keys "
              "are settings.agent[.<part>]");

    EXPECT_EQ(findings_of("layers/otel.toml", document("Layer", "otel", R"(precedence = 0
agentKind = "otelcol"
selector = {}
[spec.instances."settings.service"]
raw = "service: {}"
)")),
              "otelcol.raw_unsupported|spec.instances.\"settings.service\"|otelcol instances use typed options rather "
              "than raw YAML so values are safely escaped\n"
              "spec.raw_settings|spec.instances.\"settings.service\"|settings instances cannot be raw");

    EXPECT_EQ(findings_of("routes/influx.toml", document("Route", "influx",
                                                         "agentKind = \"telegraf\"\n"
                                                         "output = { plugin = \"outputs.InfluxDB\" }\n")),
              "spec.invalid_route|spec.output|a telegraf route's output is { plugin = \"outputs.<plugin>\", "
              "options = { \xE2\x80\xA6 } }");
    EXPECT_EQ(findings_of("routes/prom.toml", document("Route", "prom",
                                                       "agentKind = \"alloy\"\n"
                                                       "output = { plugin = \"prometheus.remote_write\" }\n")),
              "ok");

    EXPECT_EQ(findings_of("settings/telegraf.toml",
                          document("Settings", "telegraf", "watchInterval = \"5x\"\nheartbeat = { interval = \"often\" }\n")),
              "spec.invalid_duration|spec.watchInterval|invalid duration \"5x\"\n"
              "spec.invalid_duration|spec.heartbeat.interval|invalid duration \"often\"");

    EXPECT_EQ(findings_of("usage/portal.toml",
                          document("Usage", "portal",
                                   "selector = {}\ninterval = \"1h\"\nport = 9000\n"
                                   "web = { domains = [\"*.Portal\", \"portal\"] }\n")),
              "usage.web_domains|spec.web.domains.1|\"portal\" and \"*.Portal\" would both be reported as \"portal\"");

    // The kind's findings sort among the shared ones.
    EXPECT_EQ(findings_of("environments/qa.toml",
                          document("Environment", "QA",
                                   "values = { region = \"eu\", ports = [80, 443], db = { secretRef = \"ORDERS_DB\" }, "
                                   "bad-name = 1, nested = [[1]], ref = { secretRef = \"orders-db\" }, "
                                   "two = { secretRef = \"A\", x = 1 } }\n")),
              "environment.value_name|spec.values.bad-name|\"bad-name\" is not a parameter or secret name\n"
              "spec.invalid_name|metadata.name|invalid Environment name \"QA\"\n"
              "environment.value|spec.values.nested|nested: a value is a string, number, boolean, list of them or "
              "{ secretRef = \"<Secret>\" }\n"
              "environment.value|spec.values.ref|secretRef \"orders-db\" is not a Secret name\n"
              "environment.value|spec.values.two|two: a table value is { secretRef = \"<Secret>\" }");
}

}  // namespace
}  // namespace wm::spec
