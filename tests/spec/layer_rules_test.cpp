// Layer and Route rules: instance keys of every agent kind, raw and typed
// instances, tags and route outputs.

#include <gtest/gtest.h>

#include <string>

#include "rule_test_support.hpp"
#include "wm/spec/bodies.hpp"
#include "wm/spec/instance_keys.hpp"

namespace wm::spec {
namespace {

using namespace record_testing;
using namespace rule_testing;

TEST(InstanceKey, EveryAgentKind) {
    const std::string telegraf_sections = "inputs, outputs, processors, aggregators, secretstores, settings";
    struct Case {
        AgentKind kind;
        std::string key;
        std::string message;  // empty: accepted
    };
    const Case cases[] = {
        {AgentKind::Telegraf, "inputs.cpu", ""},
        {AgentKind::Telegraf, "inputs.cpu.per_core-1", ""},
        {AgentKind::Telegraf, "secretstores.vault", ""},
        {AgentKind::Telegraf, "inputs", "instance key \"inputs\" must be <section>.<plugin>[.<name>]"},
        {AgentKind::Telegraf, "inputs.CPU", "instance key \"inputs.CPU\" must be <section>.<plugin>[.<name>]"},
        {AgentKind::Telegraf, "inputs.cpu.a.b", "instance key \"inputs.cpu.a.b\" must be <section>.<plugin>[.<name>]"},
        {AgentKind::Telegraf, "inputs..x", "instance key \"inputs..x\" must be <section>.<plugin>[.<name>]"},
        {AgentKind::Telegraf, "inputs.cpu.", "instance key \"inputs.cpu.\" must be <section>.<plugin>[.<name>]"},
        {AgentKind::Telegraf, "inputs.cpu.A", "instance key \"inputs.cpu.A\" must be <section>.<plugin>[.<name>]"},
        {AgentKind::Telegraf, "input.cpu", "instance key \"input.cpu\": section must be one of " + telegraf_sections},
        {AgentKind::Telegraf, "Inputs.cpu", "instance key \"Inputs.cpu\": section must be one of " + telegraf_sections},
        {AgentKind::Telegraf, "", "instance key \"\": section must be one of " + telegraf_sections},
        {AgentKind::Telegraf, "in\tputs", "instance key \"in\\tputs\": section must be one of " + telegraf_sections},
        {AgentKind::Telegraf, "settings.agent", ""},
        {AgentKind::Telegraf, "settings.agent.flush_interval", ""},
        {AgentKind::Telegraf, "settings.agent.a.b", ""},
        {AgentKind::Telegraf, "settings.global",
         "instance key \"settings.global\": settings keys are settings.agent[.<part>]"},
        {AgentKind::Telegraf, "settings.agent.Flush",
         "instance key \"settings.agent.Flush\": settings keys are settings.agent[.<part>]"},
        {AgentKind::Telegraf, "settings", "instance key \"settings\": settings keys are settings.agent[.<part>]"},
        {AgentKind::Vector, "settings.global", ""},
        {AgentKind::Vector, "enrichment_tables.geo", ""},
        {AgentKind::Vector, "settings.agent", "instance key \"settings.agent\": settings keys are settings.global[.<part>]"},
        {AgentKind::Vector, "inputs.x",
         "instance key \"inputs.x\": section must be one of sources, transforms, sinks, enrichment_tables, settings"},
        {AgentKind::ElasticAgent, "inputs.system-metrics", ""},
        {AgentKind::ElasticAgent, "settings.agent.logging", ""},
        {AgentKind::ElasticAgent, "inputs.a.b", "instance key \"inputs.a.b\": elastic-agent inputs are inputs.<id>"},
        {AgentKind::ElasticAgent, "inputs", "instance key \"inputs\": elastic-agent inputs are inputs.<id>"},
        {AgentKind::ElasticAgent, "inputs.Sys", "instance key \"inputs.Sys\": elastic-agent inputs are inputs.<id>"},
        {AgentKind::ElasticAgent, "outputs.default",
         "instance key \"outputs.default\": section must be one of inputs, settings"},
        {AgentKind::Otelcol, "pipelines.metrics", ""},
        {AgentKind::Otelcol, "pipelines.logs.k8s-events", ""},
        {AgentKind::Otelcol, "pipelines.profiles", ""},
        {AgentKind::Otelcol, "receivers.otlp", ""},
        {AgentKind::Otelcol, "settings.service.telemetry", ""},
        {AgentKind::Otelcol, "pipelines.events",
         "instance key \"pipelines.events\": otelcol pipelines are pipelines.<traces|metrics|logs|profiles>[.<name>]"},
        {AgentKind::Otelcol, "pipelines",
         "instance key \"pipelines\": otelcol pipelines are pipelines.<traces|metrics|logs|profiles>[.<name>]"},
        {AgentKind::Otelcol, "pipelines.logs.a.b",
         "instance key \"pipelines.logs.a.b\": otelcol pipelines are pipelines.<traces|metrics|logs|profiles>[.<name>]"},
        {AgentKind::Logstash, "input.beats", ""},
        {AgentKind::Logstash, "filter.grok.main", ""},
        {AgentKind::Logstash, "settings.agent",
         "instance key \"settings.agent\": section must be one of input, filter, output"},
        {AgentKind::Alloy, "prometheus.scrape.default", ""},
        {AgentKind::Alloy, "prometheus.exporter.unix.node_1", ""},
        {AgentKind::Alloy, "loki.write._x", ""},
        {AgentKind::Alloy, "prometheus.scrape",
         "instance key \"prometheus.scrape\": alloy keys are component ids, <namespace>.<type>.<label> with a label of "
         "[a-z_][a-z0-9_]*"},
        {AgentKind::Alloy, "prometheus.scrape.1node",
         "instance key \"prometheus.scrape.1node\": alloy keys are component ids, <namespace>.<type>.<label> with a "
         "label of [a-z_][a-z0-9_]*"},
        {AgentKind::Alloy, "Prometheus.scrape.x",
         "instance key \"Prometheus.scrape.x\": alloy keys are component ids, <namespace>.<type>.<label> with a label "
         "of [a-z_][a-z0-9_]*"},
        {AgentKind::Alloy, "prometheus..scrape.x",
         "instance key \"prometheus..scrape.x\": alloy keys are component ids, <namespace>.<type>.<label> with a "
         "label of [a-z_][a-z0-9_]*"},
        {AgentKind::Alloy, "prometheus.scrape.my-job",
         "instance key \"prometheus.scrape.my-job\": alloy keys are component ids, <namespace>.<type>.<label> with a "
         "label of [a-z_][a-z0-9_]*"},
        // No section at all: the list is empty and the message ends in "one of ".
        {AgentKind::WendlemarchAgent, "inputs.cpu", "instance key \"inputs.cpu\": section must be one of "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(agent_kind_name(c.kind)) + " " + c.key);
        auto message = check_instance_key(c.kind, c.key);
        EXPECT_EQ(message.value_or(""), c.message);
    }
}

std::string layer_findings(std::string_view toml) {
    auto layer = read_layer(toml_value(toml));
    if (!layer) return "read: " + layer.error();
    Findings findings;
    check_layer(kRuleTestFile, *layer, findings);
    return findings_text(findings);
}

TEST(LayerRules, InstancesInKeyOrderThenTags) {
    EXPECT_EQ(layer_findings(R"(
precedence = 0
agentKind = "telegraf"
selector = {}
tags = { "" = "x", dc = "fra1" }
[instances."settings.global"]
[instances."inputs.CPU"]
[instances."input.cpu"]
[instances."inputs.cpu"]
raw = "[[inputs.cpu]]"
[instances."settings.agent"]
raw = "[agent]"
)"),
              "spec.instance_key|spec.instances.\"input.cpu\"|instance key \"input.cpu\": section must be one of "
              "inputs, outputs, processors, aggregators, secretstores, settings\n"
              "spec.instance_key|spec.instances.\"inputs.CPU\"|instance key \"inputs.CPU\" must be "
              "<section>.<plugin>[.<name>]\n"
              "spec.raw_settings|spec.instances.\"settings.agent\"|settings instances cannot be raw\n"
              "spec.instance_key|spec.instances.\"settings.global\"|instance key \"settings.global\": settings keys "
              "are settings.agent[.<part>]\n"
              "spec.invalid_tag|spec.tags|empty tag key");
}

TEST(LayerRules, OtelcolRawAndElasticInputType) {
    EXPECT_EQ(layer_findings(R"(
precedence = 0
agentKind = "otelcol"
selector = {}
[instances."settings.service"]
raw = "service: {}"
[instances."receivers.otlp"]
raw = ""
)"),
              "otelcol.raw_unsupported|spec.instances.\"receivers.otlp\"|otelcol instances use typed options rather "
              "than raw YAML so values are safely escaped\n"
              "spec.raw_settings|spec.instances.\"settings.service\"|settings instances cannot be raw\n"
              "otelcol.raw_unsupported|spec.instances.\"settings.service\"|otelcol instances use typed options rather "
              "than raw YAML so values are safely escaped");

    // options.type must be a string on inputs that stay; absent inputs and
    // inputs without a type pass.
    EXPECT_EQ(layer_findings(R"(
precedence = 0
agentKind = "elastic-agent"
selector = {}
[instances."inputs.a".options]
type = 1
[instances."inputs.b"]
ensure = "absent"
options = { type = 1 }
[instances."inputs.c".options]
type = "system/metrics"
[instances."inputs.d".options]
period = "10s"
[instances."settings.agent".options]
type = 1
)"),
              "elastic.input_type|spec.instances.\"inputs.a\"|options.type must be a string");

    // A settings key shorter than "settings." with raw is not a settings instance.
    Layer layer;
    layer.agent_kind = AgentKind::Telegraf;
    layer.instances["settings"].raw = "x";
    Findings findings;
    check_layer(kRuleTestFile, layer, findings);
    EXPECT_EQ(findings_text(findings),
              "spec.instance_key|spec.instances.\"settings\"|instance key \"settings\": settings keys are "
              "settings.agent[.<part>]");
}

std::string route_findings(AgentKind kind, std::string_view output_json) {
    Route route;
    route.agent_kind = kind;
    route.output = json_value(output_json);
    Findings findings;
    check_route(kRuleTestFile, route, findings);
    return findings_text(findings);
}

TEST(RouteRules, OutputPerAgentKind) {
    const std::string ellipsis = "\xE2\x80\xA6";
    auto plugin_message = [&](std::string_view kind, std::string_view section) {
        return "spec.invalid_route|spec.output|a " + std::string(kind) + " route's output is { plugin = \"" +
               std::string(section) + ".<plugin>\", options = { " + ellipsis + " } }";
    };
    const std::string alloy_message =
        "spec.invalid_route|spec.output|an alloy route's output is { plugin = \"<component type>\", options = { " +
        ellipsis + " } }";
    const std::string elastic_message = "spec.invalid_route|spec.output|an elastic-agent route's output needs a type";
    const std::string telegraf_message = plugin_message("telegraf", "outputs");
    struct Case {
        AgentKind kind;
        const char* output;
        std::string expected;
    };
    const Case cases[] = {
        {AgentKind::Telegraf, R"({"plugin":"outputs.influxdb_v2","options":{"urls":["x"]}})", ""},
        {AgentKind::Telegraf, R"({"plugin":"outputs.file"})", ""},
        {AgentKind::Telegraf, R"({"plugin":"outputs."})", telegraf_message},
        {AgentKind::Telegraf, R"({"plugin":"outputs.InfluxDB"})", telegraf_message},
        {AgentKind::Telegraf, R"({"plugin":"outputs.a.b"})", telegraf_message},
        {AgentKind::Telegraf, R"({"plugin":"outputsx"})", telegraf_message},
        {AgentKind::Telegraf, R"({"plugin":"sinks.x"})", telegraf_message},
        {AgentKind::Telegraf, R"({"plugin":"outputs.file","url":"x"})", telegraf_message},
        {AgentKind::Telegraf, R"({"plugin":1})", telegraf_message},
        {AgentKind::Telegraf, R"({})", telegraf_message},
        {AgentKind::Vector, R"({"plugin":"sinks.http"})", ""},
        {AgentKind::Vector, R"({"plugin":"outputs.http"})", plugin_message("vector", "sinks")},
        {AgentKind::Logstash, R"({"plugin":"output.elasticsearch"})", ""},
        {AgentKind::Logstash, R"({"plugin":"outputs.elasticsearch"})", plugin_message("logstash", "output")},
        {AgentKind::Otelcol, R"({"plugin":"exporters.otlphttp"})", ""},
        {AgentKind::Otelcol, R"({"plugin":"exporters.otlp-http"})", plugin_message("otelcol", "exporters")},
        {AgentKind::Alloy, R"({"plugin":"prometheus.remote_write","options":{}})", ""},
        {AgentKind::Alloy, R"({"plugin":"loki"})", alloy_message},
        {AgentKind::Alloy, R"({"plugin":"loki..write"})", alloy_message},
        {AgentKind::Alloy, R"({"plugin":"loki.write","url":"x"})", alloy_message},
        {AgentKind::Alloy, R"({})", alloy_message},
        {AgentKind::ElasticAgent, R"({"type":"elasticsearch","hosts":["https://es:9200"]})", ""},
        {AgentKind::ElasticAgent, R"({"type":1})", elastic_message},
        {AgentKind::ElasticAgent, R"({})", elastic_message},
        {AgentKind::WendlemarchAgent, R"({"plugin":"outputs.file"})", elastic_message},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(agent_kind_name(c.kind)) + " " + c.output);
        EXPECT_EQ(route_findings(c.kind, c.output), c.expected);
    }
}

}  // namespace
}  // namespace wm::spec
