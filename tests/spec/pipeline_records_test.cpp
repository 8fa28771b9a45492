// Pipeline, published input and Attachment records.

#include <gtest/gtest.h>

#include "record_test_support.hpp"
#include "wm/spec/pipeline_records.hpp"

namespace wm::spec {
namespace {

using namespace record_testing;

TEST(PipelineRecord, ReadsEveryField) {
    auto pipeline = read_toml<Pipeline>(R"toml(
layer = "ingest"

[inputs.metrics]
source = "sources.prom"
profile = "prometheus-remote-write"
url = "https://ingest.example.com/api/v1/write"
username = "sender"
password = { secretRef = "ingest-password" }
usableBy = { teams = ["apps"] }
senders = { matchLabels = { env = "prod" } }

[inputs.logs]
source = "sources.syslog"
profile = "syslog"
url = "https://ingest.example.com/syslog"
username = "sender"
password = { secretRef = "ingest-password" }
senders = {}
)toml");
    EXPECT_EQ(pipeline.layer, "ingest");
    ASSERT_EQ(pipeline.inputs.size(), 2u);
    const PublishedInput& metrics = pipeline.inputs.at("metrics");
    EXPECT_EQ(metrics.profile, InputProfile::PrometheusRemoteWrite);
    EXPECT_EQ(metrics.password.secret_ref, "ingest-password");
    EXPECT_EQ(metrics.usable_by.teams, std::vector<std::string>{"apps"});
    EXPECT_EQ(metrics.senders.match_labels.at("env"), "prod");
    const PublishedInput& logs = pipeline.inputs.at("logs");
    EXPECT_EQ(logs.profile, InputProfile::Syslog);
    EXPECT_TRUE(logs.usable_by.teams.empty());
    EXPECT_EQ(written(logs),
              R"({"password":{"secretRef":"ingest-password"},"profile":"syslog","senders":{},)"
              R"("source":"sources.syslog","url":"https://ingest.example.com/syslog","username":"sender"})");
    expect_round_trip(pipeline);
    EXPECT_TRUE(read_json<Pipeline>(R"({"layer":"l","inputs":{}})").inputs.empty());
}

TEST(PipelineRecord, Failures) {
    const FailureCase cases[] = {
        {R"({"inputs":{}})", "missing field `layer`"},
        {R"({"layer":"l"})", "missing field `inputs`"},
        {R"([])", "invalid length 0, expected struct Pipeline with 2 elements"},
        {R"(["l"])", "invalid length 1, expected struct Pipeline with 2 elements"},
        {R"({"layer":"l","inputs":{"metrics":{"source":"s","profile":"syslog","url":1}}})",
         "inputs.metrics.url: invalid type: integer `1`, expected a string"},
        {R"({"layer":"l","inputs":{"m":{"source":"s","profile":"syslog","url":"u","username":"n","password":{"secretRef":"p"}}}})",
         "inputs.m: missing field `senders`"},
        {R"({"layer":"l","inputs":{"m":{"source":"s","profile":"syslog","username":"n","password":{"secretRef":"p"}}}})",
         "inputs.m: missing field `url`"},
        {R"({"layer":"l","inputs":{"m":{"source":"s","profile":"syslog","url":"u","username":"n","senders":{}}}})",
         "inputs.m: missing field `password`"},
        // A password given in place of the reference is never echoed.
        {R"({"layer":"l","inputs":{"m":{"source":"s","profile":"syslog","url":"u","username":"n","password":"hunter2","senders":{}}}})",
         "inputs.m.password: invalid type: string (redacted), expected struct SecretRef"},
        {R"({"layer":"l","inputs":{"m":{"source":"s","profile":"syslog","url":"u","username":"n","password":{"secretRef":"p","value":"x"},"senders":{}}}})",
         "inputs.m.password.value: unknown field `value`, expected `secretRef`"},
        {R"({"layer":"l","inputs":{"m":{"source":"s","profile":"otlp","url":"u","username":"n","password":{"secretRef":"p"},"senders":{}}}})",
         "inputs.m.profile: unknown variant `otlp`, expected one of `prometheus-remote-write`, `otlp-http`, "
         "`otlp-grpc`, `influxdb`, `kafka`, `elastic-beats`, `syslog`"},
        {R"({"layer":"l","inputs":{"m":["s","syslog","u","n",{"secretRef":"p"},{}]}})",
         "inputs.m: invalid length 6, expected struct PublishedInput with 7 elements"},
        {R"({"layer":"l","inputs":{"m":["s","syslog","u"]}})",
         "inputs.m: invalid length 3, expected struct PublishedInput with 7 elements"},
    };
    expect_failures<Pipeline>(cases);
    EXPECT_EQ(read_failure<SecretRef>("[]"),
              "invalid length 0, expected struct SecretRef with 1 element");
}

TEST(AttachmentRecord, ReadsEveryField) {
    auto attachment = read_toml<Attachment>(R"toml(
agentKind = "vector"
pipeline = "ingest"
input = "metrics"
selector = { matchLabels = { role = "app" } }
measurements = ["cpu", "mem*"]
tagpass = { env = ["prod", "staging"] }
tagdrop = { debug = ["true"] }
enabled = true
)toml");
    EXPECT_EQ(attachment.agent_kind, AgentKind::Vector);
    EXPECT_EQ(attachment.measurements, (std::vector<std::string>{"cpu", "mem*"}));
    EXPECT_EQ(attachment.tagpass.at("env"), (std::vector<std::string>{"prod", "staging"}));
    EXPECT_EQ(attachment.tagdrop.at("debug"), std::vector<std::string>{"true"});
    EXPECT_TRUE(attachment.enabled);
    expect_round_trip(attachment);

    auto minimal = read_json<Attachment>(R"({"pipeline":"p","input":"i","selector":{}})");
    EXPECT_EQ(minimal.agent_kind, AgentKind::Telegraf);
    EXPECT_TRUE(minimal.measurements.empty() && minimal.tagpass.empty() && minimal.tagdrop.empty());
    EXPECT_FALSE(minimal.enabled);
    EXPECT_EQ(read_json<Attachment>(R"(["telegraf","p","i",{}])"), minimal);
    // telegraf is left out; enabled is written even when false.
    EXPECT_EQ(written(minimal), R"({"enabled":false,"input":"i","pipeline":"p","selector":{}})");
}

TEST(AttachmentRecord, Failures) {
    const FailureCase cases[] = {
        {R"({"pipeline":"p","selector":{}})", "missing field `input`"},
        {R"({"selector":{}})", "missing field `pipeline`"},
        {R"([])", "invalid length 1, expected struct Attachment with 8 elements"},
        {R"(["vector"])", "invalid length 1, expected struct Attachment with 8 elements"},
        {R"(["vector","p"])", "invalid length 2, expected struct Attachment with 8 elements"},
        {R"(["vector","p","i"])", "invalid length 3, expected struct Attachment with 8 elements"},
        {R"({"pipeline":"p","input":"i","selector":{},"enabled":"true"})",
         R"(enabled: invalid type: string "true", expected a boolean)"},
        {R"({"pipeline":"p","input":"i","selector":{},"enabled":null})",
         "enabled: invalid type: null, expected a boolean"},
        {R"({"pipeline":"p","input":"i","selector":{},"agentKind":"Telegraf"})",
         "agentKind: unknown variant `Telegraf`, expected one of `telegraf`, `elastic-agent`, "
         "`wendlemarch-agent`, `vector`, `logstash`, `alloy`, `otelcol`"},
        {R"({"pipeline":"p","input":"i","selector":{},"tagpass":{"env":"prod"}})",
         R"(tagpass.env: invalid type: string "prod", expected a sequence)"},
        {R"({"pipeline":"p","input":"i","selector":"role=app"})", "selector: selector must be a table"},
    };
    expect_failures<Attachment>(cases);
}

}  // namespace
}  // namespace wm::spec
