#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../../api/temp_dir.hpp"
#include "wm/core/json.hpp"
#include "wm/core/toml_text.hpp"
#include "wm/importers/otelcol/otelcol.hpp"

namespace {

using namespace wm::importers;
using namespace wm::importers::otelcol;
using wm::Json;
using wm::api::testing::TempDir;

// A collector file as a developer writes one: named and unnamed components,
// a hyphenated type, an environment expansion in a header, three pipelines
// of which one names no signal, and the collector's own telemetry.
constexpr std::string_view kCollector = R"(# gateway collector
extensions:
  health_check:
receivers:
  otlp:
    protocols:
      grpc:
        endpoint: 0.0.0.0:4317
      http:
  otlp/internal:
    protocols:
      grpc:
        endpoint: localhost:14317
  hostmetrics:
    collection_interval: 30s
    scrapers:
      cpu:
      memory:
processors:
  batch:
    send_batch_size: 8192
  k8s-attributes/prod-eu:
    passthrough: no
exporters:
  otlphttp:
    endpoint: https://otel.example.internal:4318
    headers:
      X-Key: ${env:KEY}
  debug:
    verbosity: detailed
service:
  extensions: [health_check]
  pipelines:
    traces/backend:
      receivers: [otlp, otlp/internal]
      processors: [k8s-attributes/prod-eu, batch]
      exporters: [otlphttp]
      comment: dropped
    metrics:
      receivers: [hostmetrics]
      exporters: [debug]
    events:
      receivers: [otlp]
      exporters: [debug]
  telemetry:
    logs:
      level: info
    resource:
      hosts: [a, "${env:HOSTNAME}"]
)";

const std::string kAdvice =
    "; Wendlemarch escapes `$` literally \u2014 replace credentials with `{ secretRef = \"...\" }`";

Json spec_of(const ImportedLayer& layer) {
    auto doc = wm::read_toml(layer.text);
    if (!doc) return Json("unreadable: " + doc.error().full_text());
    return (*doc)["spec"];
}

ImportedLayer import_text(std::string_view text, std::string_view source = "col.yaml") {
    auto layer = import_otelcol_config(text, source, ImportOptions{});
    if (!layer) ADD_FAILURE() << layer.error().full_text();
    return layer ? std::move(layer).value() : ImportedLayer{};
}

std::string failure(std::string_view text) {
    auto layer = import_otelcol_config(text, "col.yaml", ImportOptions{});
    return layer ? std::string("imported") : layer.error().full_text();
}

TEST(OtelcolImport, CollectorFileBecomesOneLayer) {
    ImportedLayer layer = import_text(kCollector);
    EXPECT_EQ(layer.source, "col.yaml");
    EXPECT_EQ(layer.path, "layers/imported/col.toml");
    EXPECT_EQ(layer.instances,
              (std::vector<std::string>{"exporters.debug", "exporters.otlphttp", "extensions.health_check",
                                        "pipelines.metrics", "pipelines.traces.backend", "processors.batch",
                                        "processors.k8s_attributes.prod-eu", "receivers.hostmetrics",
                                        "receivers.otlp", "receivers.otlp.internal", "settings.service.telemetry"}));
    EXPECT_EQ(layer.warnings,
              (std::vector<std::string>{
                  "exporters.otlphttp.headers.X-Key: contains `${...}` expansion (\"${env:KEY}\")" + kAdvice,
                  "service.pipelines.events: unrecognized signal events, skipped",
                  "settings.service.telemetry.resource.hosts[1]: contains `${...}` expansion "
                  "(\"${env:HOSTNAME}\")" + kAdvice}));

    Json spec = spec_of(layer);
    EXPECT_EQ(spec["agentKind"], "otelcol");
    const Json& instances = spec["instances"];
    EXPECT_EQ(instances["pipelines.traces.backend"]["options"],
              Json::parse(R"({"receivers": ["otlp", "otlp/internal"], "processors": ["k8s-attributes/prod-eu", "batch"],
                              "exporters": ["otlphttp"]})"));
    EXPECT_EQ(instances["settings.service.telemetry"]["options"]["logs"]["level"], "info");
    EXPECT_EQ(instances["exporters.otlphttp"]["options"]["headers"]["X-Key"], "${env:KEY}");
    // "no" is a string under the YAML 1.2 core schema, as the collector reads it.
    EXPECT_EQ(instances["processors.k8s_attributes.prod-eu"]["options"]["passthrough"], "no");
    // Settings written without a value turn a part on with its defaults: they
    // stay as empty tables, and a component without settings is one too.
    EXPECT_EQ(instances["receivers.otlp"]["options"]["protocols"]["http"], Json::object());
    EXPECT_EQ(instances["receivers.hostmetrics"]["options"]["scrapers"],
              Json::parse(R"({"cpu": {}, "memory": {}})"));
    EXPECT_TRUE(instances.contains("extensions.health_check"));
    EXPECT_EQ(instances["receivers.otlp.internal"]["options"]["protocols"]["grpc"]["endpoint"], "localhost:14317");
}

TEST(OtelcolImport, ComponentsThatAreNotMappings) {
    ImportedLayer layer = import_text(R"(receivers:
  otlp: "${env:OTLP}"
  prometheus: [1, 2]
  zipkin: 9411
processors: [batch]
exporters: {}
service: "not a mapping"
)");
    EXPECT_TRUE(layer.instances.empty());
    EXPECT_EQ(layer.warnings,
              (std::vector<std::string>{
                  "receivers.otlp: contains `${...}` expansion (\"${env:OTLP}\")" + kAdvice,
                  "receivers.otlp: expected a mapping, skipped (\"${env:OTLP}\")",
                  "receivers.prometheus: expected a mapping, skipped ([1,2])",
                  "receivers.zipkin: expected a mapping, skipped (9411)"}));
}

TEST(OtelcolImport, IdsThatMapToOneInstanceKeepTheLaterWithANote) {
    ImportedLayer layer = import_text(R"(receivers:
  otlp/A: {endpoint: a}
  otlp/a: {endpoint: b}
processors:
  k8s-attributes: {}
  k8s_attributes: {x: 1}
service:
  pipelines:
    logs/Main: {receivers: [otlp/A]}
    logs/main: {receivers: [otlp/a]}
    traces: [not, a, mapping]
)");
    EXPECT_EQ(layer.instances, (std::vector<std::string>{"pipelines.logs.main", "processors.k8s_attributes",
                                                         "receivers.otlp.a"}));
    EXPECT_EQ(layer.warnings,
              (std::vector<std::string>{
                  "receivers.otlp.a: otlp/A and otlp/a map to this instance; otlp/a is kept",
                  "processors.k8s_attributes: k8s-attributes and k8s_attributes map to this instance; "
                  "k8s_attributes is kept",
                  "pipelines.logs.main: logs/Main and logs/main map to this instance; logs/main is kept"}));
    Json spec = spec_of(layer);
    EXPECT_EQ(spec["instances"]["receivers.otlp.a"]["options"]["endpoint"], "b");
}

TEST(OtelcolImport, CredentialsBecomeSecretsAndReferencesStay) {
    ImportedLayer layer = import_text(R"(exporters:
  otlphttp:
    headers:
      Authorization: "Bearer abc123"
  datadog:
    api:
      key: ${env:DD_API_KEY}
    auth:
      password: hunter2
      token: ${env:TOKEN}
)");
    EXPECT_EQ(layer.secrets, (std::vector<std::string>{"imported_col_exporters_datadog_auth_password",
                                                       "imported_col_exporters_otlphttp_headers_Authorization"}));
    Json instances = spec_of(layer)["instances"];
    EXPECT_EQ(instances["exporters.datadog"]["options"]["auth"]["token"], "${env:TOKEN}");
    EXPECT_EQ(instances["exporters.otlphttp"]["options"]["headers"]["Authorization"],
              Json({{"secretRef", "imported_col_exporters_otlphttp_headers_Authorization"}}));
    EXPECT_EQ(layer.warnings.size(), 4u);  // two expansions, two Secrets
    for (const std::string& text : layer.warnings) {
        EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
        EXPECT_EQ(text.find("abc123"), std::string::npos) << text;
    }
    EXPECT_EQ(layer.text.find("hunter2"), std::string::npos);
    for (const ImportedFile& file : layer.files) EXPECT_EQ(file.text.find("hunter2"), std::string::npos);
}

TEST(OtelcolImport, Refusals) {
    struct Case {
        std::string_view text;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"- receivers\n- exporters\n", "col.yaml: top-level YAML document must be a mapping"},
        {"just text\n", "col.yaml: top-level YAML document must be a mapping"},
        {"null\n", "col.yaml: top-level YAML document must be a mapping"},
        {"", "col.yaml: not valid YAML: the text holds no document"},
        {"# only a comment\n", "col.yaml: not valid YAML: the text holds no document"},
        {"receivers: {}\n---\nexporters: {}\n", "col.yaml: not valid YAML: more than one document at line 2, column 1"},
        {"receivers:\n  otlp: {}\n  otlp: {}\n", "col.yaml: not valid YAML: duplicate key \"otlp\" at line 3, column 3"},
    };
    for (const Case& c : cases) EXPECT_EQ(failure(c.text), c.error) << c.text;

    // Nine levels of aliases, each nine times the one before: stopped by the reader's budget.
    std::string bomb = "a: &a [lol, lol, lol, lol, lol, lol, lol, lol, lol]\n";
    for (char level = 'b'; level <= 'i'; ++level) {
        bomb += std::string(1, level) + ": &" + level + " [";
        for (int i = 0; i < 9; ++i) bomb += std::string(i ? ", *" : "*") + static_cast<char>(level - 1);
        bomb += "]\n";
    }
    bomb += "receivers:\n  otlp: {limits: *i}\n";
    EXPECT_EQ(failure(bomb).rfind("col.yaml: not valid YAML: ", 0), 0u) << failure(bomb);
}

TEST(OtelcolImport, BuildFailureNamesTheSource) {
    auto layer = import_otelcol_config("receivers:\n  otlp:\n    limit: 18446744073709551615\n", "c.yaml",
                                       ImportOptions{});
    ASSERT_FALSE(layer.ok());
    EXPECT_EQ(layer.error().full_text(), "c.yaml: not representable as TOML: integer 18446744073709551615 is out of range");
}

TEST(OtelcolImport, FileIsReadWithItsPathAsSource) {
    TempDir dir;
    const auto file = dir.write("gateway.yaml", "receivers:\n  otlp:\n");
    auto layer = import_otelcol(file, ImportOptions{});
    ASSERT_TRUE(layer.ok()) << layer.error().full_text();
    EXPECT_EQ(layer->source, file.string());
    EXPECT_EQ(layer->path, "layers/imported/gateway.toml");
    EXPECT_NE(layer->text.find("description = \"Imported from " + file.string() + "\""), std::string::npos);

    auto missing = import_otelcol(dir / "nope.yaml", ImportOptions{});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().full_text(),
              "reading " + (dir / "nope.yaml").string() + ": No such file or directory (os error 2)");
}

TEST(SupervisorBearerToken, OnlyAStringAfterBearerAndASpace) {
    const std::vector<std::pair<std::string_view, std::optional<std::string>>> cases = {
        {"server:\n  endpoint: wss://x\n  headers:\n    Authorization: Bearer abc.def\n", "abc.def"},
        {"server:\n  headers:\n    Authorization: \"Bearer \"\n", ""},
        {"server:\n  headers:\n    Authorization: \"Bearer  two\"\n", " two"},
        {"server:\n  headers:\n    Authorization: bearer abc\n", std::nullopt},
        {"server:\n  headers:\n    Authorization: Bearer\n", std::nullopt},
        {"server:\n  headers:\n    Authorization: 12345\n", std::nullopt},
        {"server:\n  headers:\n    authorization: Bearer abc\n", std::nullopt},
        {"server:\n  headers: [Authorization]\n", std::nullopt},
        {"server: wss://x\n", std::nullopt},
        {"{not yaml: [\n", std::nullopt},
        {"server:\n  headers:\n    Authorization: Bearer a\n    Authorization: Bearer b\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, token] : cases) EXPECT_EQ(read_supervisor_bearer_token(text), token) << text;
}

}  // namespace
