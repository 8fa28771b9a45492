#include <gtest/gtest.h>

#include "record_test_support.hpp"
#include "wm/spec/fabric_stream.hpp"

namespace wm::spec {
namespace {

using namespace record_testing;

TEST(DataStreamRecord, SignalAloneTakesEveryDefault) {
    auto s = read_json<DataStream>(R"({"signal":"logs"})");
    EXPECT_EQ(s.signal, SignalKind::Logs);
    EXPECT_FALSE(s.fabric);
    EXPECT_FALSE(s.tenant_prefix);
    EXPECT_TRUE(s.facets.empty());
    EXPECT_TRUE(s.producers.empty());
    EXPECT_EQ(s.hygiene, StreamHygiene{});
    EXPECT_FALSE(s.hygiene.drop_empty_labels);
    EXPECT_FALSE(s.identity);
    EXPECT_FALSE(s.metric_policy);
    EXPECT_FALSE(s.log_contract);
    // Hygiene is always written, as an empty table at its defaults.
    EXPECT_EQ(written(s), R"({"hygiene":{},"signal":"logs"})");
}

TEST(DataStreamRecord, ReadsEveryFieldAndWritesItBack) {
    auto s = read_toml<DataStream>(R"(
fabric = "core"
signal = "metrics"
tenantPrefix = "acme-"
facets = { team = "payments", tier = "gold" }

[hygiene]
dropEmptyLabels = true
normalizeHostLabel = true
stripLabels = ["pod", "container"]
stripWhenPrefix = "__"
setLabels = { env = "prod" }

[identity]
provider = "cmdb"
table = "hosts"
areas = ["eu", "us"]
emitDiagnostics = false

[metricPolicy]
mode = "observe"
grafanaConnection = "grafana"
keep = ["up"]
junk = ["go_.*"]
quarantineExpr = "rate(x[5m]) > 10"
quarantine = { destination = "mimir", ring = "main", tenant = "quarantine", retention = "short" }

[logContract]
schema = "ecs"
dataset = "app.logs"
idAttribute = "trace.id"
onInvalid = "tag"

[[producers]]
name = "node"
label = "Node exporter"
kind = "fleet"
agentKind = "alloy"
selector = { matchLabels = { role = "web" } }
stage = "edge"
direct = true
facets = { source = "node" }
measurements = ["cpu"]
wireSenders = false
ingress = { protocol = "otlp-grpc", port = 4317, exposeRoute = true, routeHost = "in.example", via = "lb", auth = { username = "u", password = { secretRef = "in_pw" } } }

[producers.delivery]
timeout = "10s"
contentEncoding = "gzip"
database = "metrics"
httpProxy = "http://proxy:3128"
tlsCaSecret = { secretRef = "ca_bundle" }
insecureSkipVerify = true
headers = { X-Team = "pay" }
hosts = ["h1", "h2"]
topic = "metrics-topic"
maxMessageBytes = 1048576
index = "metrics-idx"
apiKeySecret = { secretRef = "api_key" }
routeName = "primary"
when = "env == 'prod'"
codec = "json"

[[producers]]
name = "external"
)");
    EXPECT_EQ(s.fabric, "core");
    EXPECT_EQ(s.signal, SignalKind::Metrics);
    EXPECT_EQ(s.tenant_prefix, "acme-");
    EXPECT_EQ(s.facets.size(), 2u);

    EXPECT_TRUE(s.hygiene.drop_empty_labels);
    EXPECT_TRUE(s.hygiene.normalize_host_label);
    EXPECT_EQ(s.hygiene.strip_labels, (std::vector<std::string>{"pod", "container"}));
    EXPECT_EQ(s.hygiene.strip_when_prefix, "__");
    EXPECT_EQ(s.hygiene.set_labels.at("env"), "prod");

    ASSERT_TRUE(s.identity);
    EXPECT_EQ(s.identity->provider, "cmdb");
    EXPECT_EQ(s.identity->table, "hosts");
    EXPECT_EQ(s.identity->areas, (std::vector<std::string>{"eu", "us"}));
    EXPECT_FALSE(s.identity->emit_diagnostics);

    ASSERT_TRUE(s.metric_policy);
    EXPECT_EQ(s.metric_policy->mode, PolicyMode::Observe);
    EXPECT_EQ(s.metric_policy->grafana_connection, "grafana");
    EXPECT_EQ(s.metric_policy->keep, std::vector<std::string>{"up"});
    EXPECT_EQ(s.metric_policy->junk, std::vector<std::string>{"go_.*"});
    EXPECT_EQ(s.metric_policy->quarantine_expr, "rate(x[5m]) > 10");
    ASSERT_TRUE(s.metric_policy->quarantine);
    EXPECT_EQ(s.metric_policy->quarantine->destination, "mimir");
    EXPECT_EQ(s.metric_policy->quarantine->ring, "main");
    EXPECT_EQ(s.metric_policy->quarantine->tenant, "quarantine");
    EXPECT_EQ(s.metric_policy->quarantine->retention, "short");

    ASSERT_TRUE(s.log_contract);
    EXPECT_EQ(s.log_contract->schema_, "ecs");
    EXPECT_EQ(s.log_contract->dataset, "app.logs");
    EXPECT_EQ(s.log_contract->id_attribute, "trace.id");
    EXPECT_EQ(s.log_contract->on_invalid, "tag");

    ASSERT_EQ(s.producers.size(), 2u);
    const auto& p = s.producers[0];
    EXPECT_EQ(p.name, "node");
    EXPECT_EQ(p.kind, ProducerKind::Fleet);
    EXPECT_EQ(p.agent_kind, AgentKind::Alloy);
    EXPECT_TRUE(p.direct);
    EXPECT_FALSE(p.wire_senders);
    ASSERT_TRUE(p.ingress);
    EXPECT_EQ(p.ingress->protocol, InputProfile::OtlpGrpc);
    EXPECT_EQ(p.ingress->port, 4317);
    EXPECT_EQ(p.ingress->expose_route, true);
    EXPECT_EQ(p.ingress->auth->password.secret_ref, "in_pw");
    ASSERT_TRUE(p.delivery);
    EXPECT_EQ(p.delivery->timeout, "10s");
    EXPECT_EQ(p.delivery->max_message_bytes, 1048576u);
    EXPECT_EQ(p.delivery->api_key_secret->secret_ref, "api_key");
    EXPECT_EQ(p.delivery->content_encoding, "gzip");
    EXPECT_EQ(p.delivery->database, "metrics");
    EXPECT_EQ(p.delivery->http_proxy, "http://proxy:3128");
    EXPECT_EQ(p.delivery->tls_ca_secret->secret_ref, "ca_bundle");
    EXPECT_TRUE(p.delivery->insecure_skip_verify);
    EXPECT_EQ(p.delivery->headers.at("X-Team"), "pay");
    EXPECT_EQ(p.delivery->hosts, (std::vector<std::string>{"h1", "h2"}));
    EXPECT_EQ(p.delivery->topic, "metrics-topic");
    EXPECT_EQ(p.delivery->index, "metrics-idx");
    EXPECT_EQ(p.delivery->route_name, "primary");
    EXPECT_EQ(p.delivery->when, "env == 'prod'");
    EXPECT_EQ(p.delivery->codec, "json");
    EXPECT_EQ(p.ingress->route_host, "in.example");
    EXPECT_EQ(p.ingress->via, "lb");
    EXPECT_EQ(p.ingress->auth->username, "u");
    // A producer with only a name: direct false, wireSenders true.
    EXPECT_EQ(s.producers[1].name, "external");
    EXPECT_FALSE(s.producers[1].direct);
    EXPECT_TRUE(s.producers[1].wire_senders);

    expect_round_trip(s);
}

TEST(DataStreamRecord, NestedDefaultsAndWrittenForms) {
    auto s = read_json<DataStream>(
        R"({"signal":"metrics","metricPolicy":{},"identity":{"provider":"p"},"hygiene":[]})");
    EXPECT_EQ(s.metric_policy->mode, PolicyMode::Enforce);
    EXPECT_TRUE(s.metric_policy->keep.empty());
    EXPECT_FALSE(s.metric_policy->quarantine);
    EXPECT_TRUE(s.identity->emit_diagnostics);
    EXPECT_EQ(s.hygiene, StreamHygiene{});
    // The mode is always written; emitDiagnostics only when false.
    EXPECT_EQ(written(*s.metric_policy), R"({"mode":"enforce"})");
    EXPECT_EQ(written(*s.identity), R"({"provider":"p"})");

    auto q = read_json<QuarantineTarget>(R"(["d","r","t"])");
    EXPECT_EQ(q.tenant, "t");
    EXPECT_FALSE(q.retention);
    // Optional records given null are absent.
    auto absent = read_json<DataStream>(R"({"signal":"traces","identity":null,"logContract":null})");
    EXPECT_FALSE(absent.identity);
    EXPECT_FALSE(absent.log_contract);
    // A logs stream carrying a metric policy reads; the checks judge it.
    EXPECT_EQ(read_failure<DataStream>(R"({"signal":"logs","metricPolicy":{"mode":"observe"}})"), "ok");
}

TEST(DataStreamRecord, RefusalsNameTheFieldAndTheRule) {
    static const FailureCase cases[] = {
        {R"({})", "missing field `signal`"},
        {R"({"signal":"events"})", "signal: unknown variant `events`, expected one of `metrics`, `logs`, `traces`"},
        {R"({"signal":"Metrics"})",
         "signal: unknown variant `Metrics`, expected one of `metrics`, `logs`, `traces`"},
        {R"({"signal":3})", "signal: invalid type: integer `3`, expected string or map"},
        {R"({"signal":{"metrics":null,"logs":null}})",
         "signal: invalid value: map, expected map with a single key"},
        {R"({"signal":{"metrics":null}})", "ok"},
        {R"([])", "invalid length 1, expected struct DataStream with 9 elements"},
        {R"(["core"])", "invalid length 1, expected struct DataStream with 9 elements"},
        {R"([null,"logs"])", "ok"},
        {R"({"signal":"logs","metricpolicy":{}})",
         "metricpolicy: unknown field `metricpolicy`, expected one of `fabric`, `signal`, `tenantPrefix`, "
         "`facets`, `producers`, `hygiene`, `identity`, `metricPolicy`, `logContract`"},
        {R"({"signal":"logs","hygiene":null})", "hygiene: invalid type: null, expected struct StreamHygiene"},
        {R"({"signal":"logs","hygiene":{"stripLabels":"pod"}})",
         "hygiene.stripLabels: invalid type: string \"pod\", expected a sequence"},
        {R"({"signal":"logs","hygiene":{"stripLabels":["a",1]}})",
         "hygiene.stripLabels[1]: invalid type: integer `1`, expected a string"},
        {R"({"signal":"logs","hygiene":{"setLabels":["a"]}})",
         "hygiene.setLabels: invalid type: sequence, expected a map"},
        {R"({"signal":"logs","producers":{}})", "producers: invalid type: map, expected a sequence"},
        {R"({"signal":"logs","producers":[{"name":"a"},{"label":"b"}]})", "producers[1]: missing field `name`"},
        {R"({"signal":"logs","producers":[{"name":"a","kind":"cloud"}]})",
         "producers[0].kind: unknown variant `cloud`, expected `fleet` or `external`"},
        {R"({"signal":"logs","producers":[{"name":"a","ingress":{"port":70000}}]})",
         "producers[0].ingress.port: invalid value: integer `70000`, expected u16"},
        {R"({"signal":"logs","producers":[{"name":"a","ingress":{"port":-1}}]})",
         "producers[0].ingress.port: invalid value: integer `-1`, expected u16"},
        {R"({"signal":"logs","producers":[{"name":"a","delivery":{"maxMessageBytes":1.5}}]})",
         "producers[0].delivery.maxMessageBytes: invalid type: floating point `1.5`, expected u64"},
        {R"({"signal":"logs","producers":[{"name":"a","ingress":{"auth":{"username":"u"}}}]})",
         "producers[0].ingress.auth: missing field `password`"},
        {R"({"signal":"logs","producers":[{"name":"a","ingress":{"protocol":"otlp"}}]})",
         "producers[0].ingress.protocol: unknown variant `otlp`, expected one of `prometheus-remote-write`, "
         "`otlp-http`, `otlp-grpc`, `influxdb`, `kafka`, `elastic-beats`, `syslog`"},
        {R"({"signal":"logs","producers":[{"name":"a","delivery":{"proxy":"p"}}]})",
         "producers[0].delivery.proxy: unknown field `proxy`, expected one of `timeout`, `contentEncoding`, "
         "`database`, `httpProxy`, `tlsCaSecret`, `insecureSkipVerify`, `headers`, `hosts`, `topic`, "
         "`maxMessageBytes`, `index`, `apiKeySecret`, `routeName`, `when`, `codec`"},
        {R"({"signal":"logs","producers":[{"name":"a","delivery":{"hosts":[{}]}}]})",
         "producers[0].delivery.hosts[0]: invalid type: map, expected a string"},
        {R"({"signal":"logs","identity":[]})",
         "identity: invalid length 0, expected struct StreamIdentity with 4 elements"},
        {R"({"signal":"logs","identity":{"table":"t"}})", "identity: missing field `provider`"},
        {R"({"signal":"metrics","metricPolicy":{"mode":"audit"}})",
         "metricPolicy.mode: unknown variant `audit`, expected `enforce` or `observe`"},
        {R"({"signal":"metrics","metricPolicy":{"quarantine":{"destination":"d","ring":"r"}}})",
         "metricPolicy.quarantine: missing field `tenant`"},
        {R"({"signal":"metrics","metricPolicy":{"quarantine":{}}})",
         "metricPolicy.quarantine: missing field `destination`"},
        // Missing fields are tested after the last key: the unknown key wins.
        {R"({"signal":"metrics","metricPolicy":{"quarantine":{"destination":"d","zone":"z"}}})",
         "metricPolicy.quarantine.zone: unknown field `zone`, expected one of `destination`, `ring`, `tenant`, "
         "`retention`"},
        {R"({"signal":"metrics","metricPolicy":{"quarantine":["d","r"]}})",
         "metricPolicy.quarantine: invalid length 2, expected struct QuarantineTarget with 4 elements"},
        {R"({"signal":"logs","logContract":{"dataset":"x"}})", "logContract: missing field `schema`"},
        {R"({"signal":"logs","logContract":[]})",
         "logContract: invalid length 0, expected struct LogContract with 4 elements"},
    };
    expect_failures<DataStream>(cases);
}

}  // namespace
}  // namespace wm::spec
