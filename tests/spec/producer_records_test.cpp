// The producer of a data stream, with its ingress override and delivery.

#include <gtest/gtest.h>

#include "record_test_support.hpp"
#include "wm/spec/producer_records.hpp"

namespace wm::spec {
namespace {

using namespace record_testing;

TEST(StreamProducerRecord, ReadsEveryField) {
    auto producer = read_toml<StreamProducer>(R"toml(
name = "edge"
label = "Edge routers"
kind = "fleet"
agentKind = "telegraf"
selector = { matchLabels = { role = "router" } }
stage = "collect"
direct = true
facets = { site = "ams", region = "eu" }
measurements = ["ifstats", "ifstats"]
wireSenders = false

[ingress]
protocol = "otlp-grpc"
port = 4317
exposeRoute = false
routeHost = "otlp.example.com"
via = "gateway"
auth = { username = "edge", password = { secretRef = "edge-pw" } }

[delivery]
timeout = "5s"
contentEncoding = "gzip"
database = "metrics"
httpProxy = "http://proxy:3128"
tlsCaSecret = { secretRef = "ca" }
insecureSkipVerify = true
headers = { X-Team = "net" }
hosts = ["a:9092", "b:9092"]
topic = "metrics"
maxMessageBytes = 9223372036854775807
index = "logs-edge"
apiKeySecret = { secretRef = "es-key" }
routeName = "edge-route"
when = "always"
codec = "json"
)toml");
    EXPECT_EQ(producer.name, "edge");
    EXPECT_EQ(producer.label, "Edge routers");
    EXPECT_EQ(producer.kind, ProducerKind::Fleet);
    EXPECT_EQ(producer.agent_kind, AgentKind::Telegraf);
    ASSERT_TRUE(producer.selector);
    EXPECT_EQ(producer.stage, "collect");
    EXPECT_TRUE(producer.direct);
    EXPECT_EQ(producer.facets.begin()->first, "region");  // ordered by key
    EXPECT_EQ(producer.measurements, (std::vector<std::string>{"ifstats", "ifstats"}));
    EXPECT_FALSE(producer.wire_senders);
    ASSERT_TRUE(producer.ingress);
    EXPECT_EQ(producer.ingress->protocol, InputProfile::OtlpGrpc);
    EXPECT_EQ(producer.ingress->port, 4317u);
    EXPECT_EQ(producer.ingress->expose_route, false);
    EXPECT_EQ(producer.ingress->auth, (FabricIngressAuth{"edge", SecretRef{"edge-pw"}}));
    ASSERT_TRUE(producer.delivery);
    const SenderDelivery& d = *producer.delivery;
    EXPECT_EQ(d.tls_ca_secret, SecretRef{"ca"});
    EXPECT_TRUE(d.insecure_skip_verify);
    EXPECT_EQ(d.headers.at("X-Team"), "net");
    EXPECT_EQ(d.max_message_bytes, 9223372036854775807u);
    EXPECT_EQ(read_json<SenderDelivery>(R"({"maxMessageBytes":18446744073709551615})").max_message_bytes,
              18446744073709551615u);
    EXPECT_EQ(d.api_key_secret, SecretRef{"es-key"});
    EXPECT_EQ(d.codec, "json");
    expect_round_trip(producer);
}

TEST(StreamProducerRecord, DefaultsAndForms) {
    auto producer = read_json<StreamProducer>(R"({"name":"p"})");
    EXPECT_FALSE(producer.label || producer.kind || producer.agent_kind || producer.selector || producer.stage ||
                 producer.ingress || producer.delivery);
    EXPECT_FALSE(producer.direct);
    EXPECT_TRUE(producer.wire_senders);
    EXPECT_TRUE(producer.facets.empty() && producer.measurements.empty());
    EXPECT_EQ(read_json<StreamProducer>(R"(["p"])"), producer);
    EXPECT_EQ(written(producer), R"({"name":"p"})");
    EXPECT_EQ(read_json<IngressOverride>("[]"), IngressOverride{});
    EXPECT_EQ(read_json<SenderDelivery>("[]"), SenderDelivery{});
}

TEST(StreamProducerRecord, Failures) {
    const FailureCase cases[] = {
        {R"({"label":"l"})", "missing field `name`"},
        {R"([])", "invalid length 0, expected struct StreamProducer with 12 elements"},
        {R"(["p",null,null,null,null,null,false,{},[],true,null,null,1])",
         "invalid length 13, expected fewer elements in array"},
        {R"({"name":"p","kind":"Fleet"})", "kind: unknown variant `Fleet`, expected `fleet` or `external`"},
        {R"({"name":"p","selector":"role=router"})", "selector: selector must be a table"},
        {R"({"name":"p","facets":{"site":1}})", "facets.site: invalid type: integer `1`, expected a string"},
        {R"({"name":"p","direct":"yes"})", R"(direct: invalid type: string "yes", expected a boolean)"},
        {R"({"name":"p","measurements":{}})", "measurements: invalid type: map, expected a sequence"},
        {R"({"name":"p","measurements":["a",2]})", "measurements[1]: invalid type: integer `2`, expected a string"},
        {R"({"name":"p","ingress":{"port":70000}})", "ingress.port: invalid value: integer `70000`, expected u16"},
        {R"({"name":"p","ingress":{"auth":{"username":"u"}}})", "ingress.auth: missing field `password`"},
        {R"({"name":"p","ingress":"x"})", R"(ingress: invalid type: string "x", expected struct IngressOverride)"},
        {R"({"name":"p","delivery":{"tlsCaSecret":"-----BEGIN"}})",
         "delivery.tlsCaSecret: invalid type: string (redacted), expected struct SecretRef"},
        {R"({"name":"p","delivery":{"maxMessageBytes":-1}})",
         "delivery.maxMessageBytes: invalid value: integer `-1`, expected u64"},
        {R"({"name":"p","wiresenders":false})",
         "wiresenders: unknown field `wiresenders`, expected one of `name`, `label`, `kind`, `agentKind`, "
         "`selector`, `stage`, `direct`, `facets`, `measurements`, `wireSenders`, `ingress`, `delivery`"},
    };
    expect_failures<StreamProducer>(cases);
}

}  // namespace
}  // namespace wm::spec
