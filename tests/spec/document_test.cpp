#include <gtest/gtest.h>

#include "record_test_support.hpp"
#include "wm/spec/document.hpp"

namespace wm::spec {
namespace {

using namespace record_testing;

// A document of `kind` with the given spec body (JSON), or no spec at all.
Json document(std::string_view kind, const char* spec = nullptr, const char* name = "n") {
    std::string text = std::string(R"({"apiVersion":"v1","kind":")") + std::string(kind) +
                       R"(","metadata":{"name":")" + name + R"(","owner":"team-a"})";
    if (spec != nullptr) text += std::string(R"(,"spec":)") + spec;
    text += "}";
    return json_value(text);
}

std::string failure(const Json& doc) {
    auto read = read_spec_document(doc);
    return read ? std::string("ok") : read.error();
}

TEST(SpecDocumentReader, ReadsADocumentOfEveryKind) {
    struct KindCase {
        SpecKind kind;
        const char* spec;
    };
    static const KindCase cases[] = {
        {SpecKind::Layer, R"({"precedence":1,"agentKind":"telegraf","selector":{}})"},
        {SpecKind::Route, R"({"agentKind":"telegraf","output":{"plugin":"outputs.file"}})"},
        {SpecKind::Secret, R"({"grant":{}})"},
        {SpecKind::Test, R"({"timeout":"30s","script":"await page.reload;"})"},
        {SpecKind::TestModule, R"({"script":"export const x = 1"})"},
        {SpecKind::Monitor, R"({"test":"t","interval":"5m","selector":{}})"},
        {SpecKind::Suite, R"({"tests":["t"]})"},
        {SpecKind::Usage, R"({"selector":{},"interval":"1m","port":9100})"},
        {SpecKind::Workload, R"({"connector":"k8s","agentKind":"vector","version":"0.40.0"})"},
        {SpecKind::RolloutPolicy, R"({"appliesTo":{"agentKinds":["telegraf"]},"stages":[]})"},
        {SpecKind::ApprovalPolicy, R"({"anyHost":{}})"},
        {SpecKind::Settings, R"({})"},
        {SpecKind::Placement, R"({"among":{},"count":1,"label":{"leader":"yes"}})"},
        {SpecKind::Template, R"({"agentKind":"alloy"})"},
        {SpecKind::Targets, R"({"source":{}})"},
        {SpecKind::Pipeline, R"({"layer":"l","inputs":{}})"},
        {SpecKind::Attachment, R"({"pipeline":"p","input":"i","selector":{}})"},
        {SpecKind::Environment, R"({})"},
        {SpecKind::Destination, R"({"kind":"loki"})"},
        {SpecKind::DataStream, R"({"signal":"logs"})"},
        {SpecKind::Fabric, R"({"routes":[{"target":{"action":"discard"}}]})"},
    };
    static_assert(std::size(cases) == kSpecKinds.size());
    for (const auto& c : cases) {
        const char* name = c.kind == SpecKind::Settings ? "tests" : "n";
        auto read = read_spec_document(document(spec_kind_name(c.kind), c.spec, name));
        ASSERT_TRUE(read) << spec_kind_name(c.kind) << ": " << read.error();
        EXPECT_EQ(read->kind, c.kind);
        EXPECT_EQ(read->body.index(), ordinal(c.kind)) << spec_kind_name(c.kind);
        EXPECT_EQ(read->metadata.name, name);
        EXPECT_EQ(read->metadata.owner, "team-a");
    }
}

TEST(SpecDocumentReader, KeepsMetadataAndTheTypedBody) {
    auto read = read_spec_document(toml_value(R"(
apiVersion = "v1"
kind = "Destination"
[metadata]
name = "loki-eu"
owner = "observability"
description = "EU logs"
labels = { region = "eu" }
[spec]
kind = "loki"
[spec.rings.main]
endpoints = { push = "https://loki.eu/push" }
)"));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->metadata.description, "EU logs");
    EXPECT_EQ(read->metadata.labels.at("region"), "eu");
    const auto& destination = std::get<Destination>(read->body);
    EXPECT_EQ(destination.kind, DestinationKind::Loki);
    EXPECT_EQ(destination.rings.at("main").endpoints.at("push"), "https://loki.eu/push");

    // A Settings document holds the record its name selects; its kind stays Settings.
    auto settings = read_spec_document(document("Settings", "{}", "tests"));
    ASSERT_TRUE(settings) << settings.error();
    EXPECT_EQ(settings->kind, SpecKind::Settings);
    EXPECT_TRUE(std::holds_alternative<TestSettings>(std::get<SettingsRecord>(settings->body)));

    // Without [spec] the body is read from an empty table.
    auto fabric = read_spec_document(document("Fabric"));
    ASSERT_TRUE(fabric) << fabric.error();
    EXPECT_EQ(std::get<Fabric>(fabric->body), Fabric{});
}

TEST(SpecDocumentReader, HeaderFaultsInTheirOrder) {
    struct HeaderCase {
        const char* document;  // JSON
        const char* error;
    };
    static const HeaderCase cases[] = {
        {R"([])", "document must be a table"},
        {R"("x")", "document must be a table"},
        {R"({})", "missing apiVersion"},
        // Upper-case letters sort first, so Kind is the first unknown key;
        // the key check comes before every other check.
        {R"({"zeta":1,"Kind":"Test"})", "unknown top-level key \"Kind\""},
        {R"({"apiVersion":"v1","kind":"Test","metadata":{"name":"n","owner":"o"},"zeta":1})",
         "unknown top-level key \"zeta\""},
        {R"({"apiVersion":1,"kind":"Test"})", "missing apiVersion"},
        {R"({"apiVersion":"V1","kind":"Test"})", "unsupported apiVersion \"V1\", expected \"v1\""},
        {R"({"apiVersion":"v1"})", "missing kind"},
        {R"({"apiVersion":"v1","kind":["Test"]})", "missing kind"},
        // Kind names are case-sensitive, and the kind comes before the metadata.
        {R"({"apiVersion":"v1","kind":"test"})", "unknown SpecKind \"test\""},
        {R"({"apiVersion":"v1","kind":"Test"})", "missing [metadata]"},
        {R"({"apiVersion":"v1","kind":"Test","metadata":{}})", "metadata: missing field `name`"},
        {R"({"apiVersion":"v1","kind":"Test","metadata":{"name":"n"}})", "metadata: missing field `owner`"},
        {R"({"apiVersion":"v1","kind":"Test","metadata":{"name":"n","owner":"o","team":"x"}})",
         "metadata: unknown field `team`, expected one of `name`, `owner`, `description`, `labels`"},
        {R"({"apiVersion":"v1","kind":"Test","metadata":{"name":1,"owner":"o"}})",
         "metadata: invalid type: integer `1`, expected a string"},
        {R"({"apiVersion":"v1","kind":"Test","metadata":{"name":"n","owner":"o","labels":[]}})",
         "metadata: invalid type: sequence, expected a map"},
        {R"({"apiVersion":"v1","kind":"Test","metadata":"n"})",
         "metadata: invalid type: string \"n\", expected struct Metadata"},
    };
    for (const auto& c : cases) EXPECT_EQ(failure(json_value(c.document)), c.error) << c.document;
}

TEST(SpecDocumentReader, BodyFaultsCarryTheSpecPrefix) {
    struct BodyCase {
        const char* kind;
        const char* spec;  // nullptr: no [spec]
        const char* name;
        const char* error;
    };
    static const BodyCase cases[] = {
        {"TestModule", nullptr, "n", "spec: missing field `script`"},
        {"Test", R"("x")", "n", "spec: invalid type: string \"x\", expected struct Test"},
        {"Settings", "{}", "foo",
         "spec: unknown Settings object \"foo\"; expected one of telegraf, elastic-agent, vector, logstash, "
         "alloy, otelcol, tests, usage, retention, assistant, alerting"},
        {"Settings", "{}", "Telegraf",
         "spec: unknown Settings object \"Telegraf\"; expected one of telegraf, elastic-agent, vector, logstash, "
         "alloy, otelcol, tests, usage, retention, assistant, alerting"},
        {"Layer", "[]", "n", "spec: expected a table"},
        {"Layer", nullptr, "n", "spec: missing or non-integer precedence"},
        {"Route", R"({"agentKind":"vector"})", "n", "spec: route needs an [spec.output] table"},
        {"Template", R"({"agentKind":"vector","instances":{"a":{"ensure":"absent"}}})", "n",
         "spec: instances.\"a\": template instances take no ensure"},
        {"Destination", "{}", "n", "spec: missing field `kind`"},
        {"DataStream", R"({"signal":"logs","producers":[{}]})", "n", "spec: producers[0]: missing field `name`"},
        {"Fabric", R"({"stages":{"edge":{"resources":{"replicas":-1}}}})", "n",
         "spec: stages.edge.resources.replicas: invalid value: integer `-1`, expected u32"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure(document(c.kind, c.spec, c.name)), c.error) << c.kind << " " << (c.spec ? c.spec : "");
}

TEST(SpecDocumentReader, UnquotedInstanceKeyGetsAHint) {
    auto read = read_spec_document(toml_value(R"(
apiVersion = "v1"
kind = "Layer"
[metadata]
name = "web"
owner = "ops"
[spec]
precedence = 10
agentKind = "telegraf"
selector = {}
[spec.instances.inputs.cpu.options]
percpu = true
)"));
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(),
              "spec: instances.\"inputs\": unknown field \"cpu\"; instance keys are one quoted key: "
              "[spec.instances.\"inputs.cpu\"]");
}

TEST(SpecDocumentReader, NeverLeavesTheDocumentChanged) {
    Json doc = document("DataStream", R"({"signal":"metrics","producers":[{"name":"p"}]})");
    const Json before = doc;
    ASSERT_TRUE(read_spec_document(doc));
    EXPECT_EQ(doc, before);
}

}  // namespace
}  // namespace wm::spec
