// Pipeline, Attachment and Environment rules.

#include <gtest/gtest.h>

#include <string>

#include "rule_test_support.hpp"

namespace wm::spec {
namespace {

using namespace record_testing;
using namespace rule_testing;

// A pipeline with one published input: valid fields, then `fields` over them.
std::string input_findings(std::string_view name, std::string_view fields) {
    Json pipeline = toml_value("layer = \"gw\"\n");
    pipeline["inputs"][std::string(name)] =
        overlaid(toml_value("password = { secretRef = \"gw\" }\nusableBy = { teams = [] }\nsenders = {}\n"
                            "url = \"https://gw.example/write\"\nusername = \"sender\"\n"),
                 fields);
    return record_findings(pipeline, check_pipeline);
}

TEST(PipelineRules, PublishedInputs) {
    const std::string prw = "profile = \"prometheus-remote-write\"\n";
    auto source_finding = [](std::string_view source, std::string_view type) {
        return "pipeline.source|spec.inputs.remote-write.source|source \"" + std::string(source) +
               "\" is not a sources." + std::string(type) + "[.<name>] instance key";
    };
    struct Case {
        std::string fields;
        std::string expected;
    };
    const Case cases[] = {
        {prw + "source = \"sources.prometheus_remote_write\"\n", ""},
        {prw + "source = \"sources.prometheus_remote_write.main\"\n", ""},
        {prw + "source = \"sources.prometheus_remote_write.\"\n", ""},
        {prw + "source = \"sources.prometheus_remote_write.main.x\"\n",
         source_finding("sources.prometheus_remote_write.main.x", "prometheus_remote_write")},
        {prw + "source = \"sources.prometheus-remote-write\"\n",
         source_finding("sources.prometheus-remote-write", "prometheus_remote_write")},
        {prw + "source = \"transforms.prometheus_remote_write\"\n",
         source_finding("transforms.prometheus_remote_write", "prometheus_remote_write")},
        {prw + "source = \"sources\"\n", source_finding("sources", "prometheus_remote_write")},
        {"profile = \"otlp-grpc\"\nsource = \"sources.opentelemetry\"\n", ""},
        {"profile = \"otlp-http\"\nsource = \"sources.otlp\"\n", source_finding("sources.otlp", "opentelemetry")},
        {"profile = \"elastic-beats\"\nsource = \"sources.logstash.beats\"\n", ""},
        {"profile = \"influxdb\"\nsource = \"sources.http_server\"\n", ""},
        {"profile = \"kafka\"\nsource = \"sources.kafka\"\n", ""},
        {"profile = \"syslog\"\nsource = \"sources.logstash\"\n", source_finding("sources.logstash", "syslog")},
        {prw + "source = \"sources.prometheus_remote_write\"\nurl = \"http://\"\n", ""},
        {prw + "source = \"sources.prometheus_remote_write\"\nurl = \"tcp://collector:9000\"\nusername = \"\"\n",
         "pipeline.url|spec.inputs.remote-write.url|url \"tcp://collector:9000\" is not an HTTP(S) URL\n"
         "pipeline.username|spec.inputs.remote-write.username|username is empty"},
        {prw + "source = \"sources.prometheus_remote_write\"\nurl = \"HTTP://x\"\n",
         "pipeline.url|spec.inputs.remote-write.url|url \"HTTP://x\" is not an HTTP(S) URL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        EXPECT_EQ(input_findings("remote-write", c.fields), c.expected);
    }

    // The path carries the name as written; the message quotes it.
    EXPECT_EQ(input_findings("Remote", "profile = \"kafka\"\nsource = \"x\"\nurl = \"\"\n"),
              "pipeline.input_name|spec.inputs.Remote|input name \"Remote\" must match [a-z0-9_-]+\n"
              "pipeline.source|spec.inputs.Remote.source|source \"x\" is not a sources.kafka[.<name>] instance key\n"
              "pipeline.url|spec.inputs.Remote.url|url \"\" is not an HTTP(S) URL");

    Findings findings;
    check_pipeline(kRuleTestFile, read_toml<Pipeline>("layer = \"gw\"\ninputs = {}\n"), findings);
    EXPECT_EQ(findings_text(findings), "pipeline.inputs|spec.inputs|a pipeline publishes at least one input");
}

std::string attachment_findings(std::string_view fields) {
    return record_findings(toml_value("selector = {}\n" + std::string(fields)), check_attachment);
}

TEST(AttachmentRules, InputMeasurementsAgentKind) {
    const std::string named = "pipeline = \"p\"\ninput = \"i\"\n";
    const std::string kind_finding =
        "attachment.agent_kind|spec.agentKind|attachments are for telegraf, alloy, vector, elastic-agent or logstash "
        "agents";
    struct Case {
        std::string toml;
        std::string expected;
    };
    const Case cases[] = {
        {named + "agentKind = \"vector\"\nmeasurements = [\"cpu\"]\n", ""},
        {named + "agentKind = \"telegraf\"\nmeasurements = [\"cpu\", \"mem*\"]\n", ""},
        {named + "agentKind = \"alloy\"\n", ""},
        {named + "agentKind = \"otelcol\"\n", kind_finding},
        {named + "agentKind = \"wendlemarch-agent\"\n", kind_finding},
        {named + "agentKind = \"alloy\"\nmeasurements = [\"cpu\"]\n",
         "attachment.measurements|spec.measurements|measurements are for telegraf; alloy layers choose what they "
         "forward to the attachment"},
        {named + "agentKind = \"telegraf\"\nmeasurements = [\"\", \"cpu\", \"\"]\n",
         "attachment.measurements|spec.measurements|measurements are non-empty names or patterns"},
        {"pipeline = \"\"\ninput = \"\"\nagentKind = \"telegraf\"\n",
         "attachment.input|spec.input|an attachment names a pipeline and its input"},
        {"pipeline = \"p\"\ninput = \"\"\nagentKind = \"otelcol\"\nmeasurements = [\"\"]\n",
         "attachment.input|spec.input|an attachment names a pipeline and its input\n"
         "attachment.measurements|spec.measurements|measurements are non-empty names or patterns\n" +
             kind_finding},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toml);
        EXPECT_EQ(attachment_findings(c.toml), c.expected);
    }
}

std::string environment_findings(const Json& values) {
    Environment environment;
    for (auto it = values.begin(); it != values.end(); ++it) environment.values[it.key()] = it.value();
    Findings findings;
    check_environment(kRuleTestFile, environment, findings);
    return findings_text(findings);
}

TEST(EnvironmentRules, NamesAndValues) {
    EXPECT_EQ(environment_findings(toml_value(R"(values = { region = "eu", ports = [80, 443], empty = [], db = { secretRef = "ORDERS_DB" }, bad-name = 1, nested = [[1]], ref = { secretRef = "orders-db" }, two = { secretRef = "A", x = 1 } })")["values"]),
              "environment.value_name|spec.values.bad-name|\"bad-name\" is not a parameter or secret name\n"
              "environment.value|spec.values.nested|nested: a value is a string, number, boolean, list of them or "
              "{ secretRef = \"<Secret>\" }\n"
              "environment.value|spec.values.ref|secretRef \"orders-db\" is not a Secret name\n"
              "environment.value|spec.values.two|two: a table value is { secretRef = \"<Secret>\" }");

    // Null and other tables only come from the JSON form; the name and value
    // rules are independent.
    EXPECT_EQ(environment_findings(json_value(R"({"$HOME_1":true,"a.b":null,"c":{"secretRef":1},"d":{},
        "e":{"secretref":"X"},"f":{"secretRef":""},"g":[1.5,"x",false,{}],"h":1.5})")),
              "environment.value_name|spec.values.a.b|\"a.b\" is not a parameter or secret name\n"
              "environment.value|spec.values.a.b|a.b: a value is a string, number, boolean, list of them or "
              "{ secretRef = \"<Secret>\" }\n"
              "environment.value|spec.values.c|c: a table value is { secretRef = \"<Secret>\" }\n"
              "environment.value|spec.values.d|d: a table value is { secretRef = \"<Secret>\" }\n"
              "environment.value|spec.values.e|e: a table value is { secretRef = \"<Secret>\" }\n"
              "environment.value|spec.values.f|secretRef \"\" is not a Secret name\n"
              "environment.value|spec.values.g|g: a value is a string, number, boolean, list of them or "
              "{ secretRef = \"<Secret>\" }");
}

}  // namespace
}  // namespace wm::spec
