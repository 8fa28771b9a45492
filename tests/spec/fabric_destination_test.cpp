#include <gtest/gtest.h>

#include "record_test_support.hpp"
#include "wm/spec/fabric_destination.hpp"

namespace wm::spec {
namespace {

using namespace record_testing;

TEST(DestinationRecord, KindAloneTakesEveryDefault) {
    auto d = read_json<Destination>(R"({"kind":"loki"})");
    EXPECT_EQ(d.kind, DestinationKind::Loki);
    EXPECT_FALSE(d.environment);
    EXPECT_FALSE(d.connection);
    EXPECT_FALSE(d.tenant_format);
    EXPECT_TRUE(d.rings.empty());
    EXPECT_TRUE(d.retentions.empty());
    EXPECT_TRUE(d.tenant_overrides.empty());
    EXPECT_EQ(written(d), R"({"kind":"loki"})");
}

TEST(DestinationRecord, ReadsEveryFieldAndWritesItBack) {
    auto d = read_toml<Destination>(R"(
kind = "grafana-cloud"
environment = "prod"
connection = "gc"
tenantFormat = "{team}-{env}"
tenantOverrides = { payments = "pay" }

[rings.z]
endpoints = { write = "https://z.example/push" }
tiers = ["gold"]

[rings.a]
endpoints = { write = "https://a.example/push", read = "https://a.example/query" }
criticality = ["gold", "silver"]
realms = ["eu"]
tenants = ["t1", "t2"]
tenantTemplate = "{realm}"
sheddable = true
tls = { caFile = "ca.pem", verifyCertificate = true, verifyHostname = false }
auth = { strategy = "basic", username = "svc", password = { secretRef = "ring_pw" }, token = { secretRef = "ring_token" }, saslMechanism = "PLAIN" }

[retentions.hot]
duration = "30d"
downsampling = false
compactorPolicy = "fast"
tenants = ["t1"]
)");
    EXPECT_EQ(d.kind, DestinationKind::GrafanaCloud);
    EXPECT_EQ(d.environment, "prod");
    EXPECT_EQ(d.connection, "gc");
    EXPECT_EQ(d.tenant_format, "{team}-{env}");
    EXPECT_EQ(d.tenant_overrides.at("payments"), "pay");
    // Rings come back in key order whatever the document's order.
    ASSERT_EQ(d.rings.size(), 2u);
    EXPECT_EQ(d.rings.begin()->first, "a");
    EXPECT_EQ(d.rings.at("z").criticality, std::vector<std::string>{"gold"});

    const auto& a = d.rings.at("a");
    EXPECT_EQ(a.endpoints.size(), 2u);
    EXPECT_EQ(a.criticality, (std::vector<std::string>{"gold", "silver"}));
    EXPECT_EQ(a.realms, std::vector<std::string>{"eu"});
    EXPECT_EQ(a.tenants, (std::vector<std::string>{"t1", "t2"}));
    EXPECT_EQ(a.tenant_template, "{realm}");
    EXPECT_TRUE(a.sheddable);
    ASSERT_TRUE(a.tls);
    EXPECT_EQ(a.tls->ca_file, "ca.pem");
    EXPECT_TRUE(a.tls->verify_certificate);
    EXPECT_FALSE(a.tls->verify_hostname);
    ASSERT_TRUE(a.auth);
    EXPECT_EQ(a.auth->strategy, "basic");
    EXPECT_EQ(a.auth->username, "svc");
    EXPECT_EQ(a.auth->password->secret_ref, "ring_pw");
    EXPECT_EQ(a.auth->token->secret_ref, "ring_token");
    EXPECT_EQ(a.auth->sasl_mechanism, "PLAIN");

    const auto& hot = d.retentions.at("hot");
    EXPECT_EQ(hot.duration, "30d");
    EXPECT_FALSE(hot.downsampling);
    EXPECT_EQ(hot.compactor_policy, "fast");
    EXPECT_EQ(hot.tenants, std::vector<std::string>{"t1"});

    expect_round_trip(d);
    // The second name is never written; defaults stay out.
    EXPECT_EQ(written(d.rings.at("z")), R"({"criticality":["gold"],"endpoints":{"write":"https://z.example/push"}})");
    EXPECT_EQ(written(*a.tls), R"({"caFile":"ca.pem","verifyHostname":false})");
}

TEST(DestinationRecord, NestedRecordsTakeTheirDefaults) {
    auto d = read_json<Destination>(
        R"({"kind":"thanos","rings":{"e":{},"t":{"tls":{}},"arr":[]},"retentions":{"long":["30d"]}})");
    EXPECT_EQ(d.rings.at("e"), DestinationRing{});
    EXPECT_FALSE(d.rings.at("e").tls);
    ASSERT_TRUE(d.rings.at("t").tls);
    EXPECT_EQ(*d.rings.at("t").tls, DestinationTls{});
    EXPECT_TRUE(d.rings.at("t").tls->verify_hostname);
    EXPECT_EQ(d.rings.at("arr"), DestinationRing{});
    // Endpoints are written even when empty; everything else at its default stays out.
    EXPECT_EQ(written(d.rings.at("e")), R"({"endpoints":{}})");
    const auto& tier = d.retentions.at("long");
    EXPECT_EQ(tier.duration, "30d");
    EXPECT_TRUE(tier.downsampling);
    EXPECT_FALSE(tier.compactor_policy);

    auto tls = read_json<DestinationTls>(R"(["ca.pem", true, false])");
    EXPECT_EQ(tls.ca_file, "ca.pem");
    EXPECT_TRUE(tls.verify_certificate);
    EXPECT_FALSE(tls.verify_hostname);

    auto none = DestinationTls::deserialize(Json(nullptr));
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
}

TEST(DestinationRecord, RefusalsNameTheFieldAndTheRule) {
    static const FailureCase cases[] = {
        {R"({})", "missing field `kind`"},
        {R"({"kind":"mimir"})",
         "kind: unknown variant `mimir`, expected one of `thanos`, `prometheus`, `tempo`, `elasticsearch`, "
         "`kafka`, `logstash`, `otlp`, `loki`, `grafana-cloud`"},
        {R"({"kind":"Loki"})",
         "kind: unknown variant `Loki`, expected one of `thanos`, `prometheus`, `tempo`, `elasticsearch`, "
         "`kafka`, `logstash`, `otlp`, `loki`, `grafana-cloud`"},
        {R"({"kind":3})", "kind: invalid type: integer `3`, expected string or map"},
        {R"({"kind":"loki","ring":{}})",
         "ring: unknown field `ring`, expected one of `kind`, `environment`, `connection`, `tenantFormat`, "
         "`rings`, `retentions`, `tenantOverrides`"},
        {R"([])", "invalid length 0, expected struct Destination with 7 elements"},
        {R"(["loki",null,null,null,{},{},{},1])", "invalid length 8, expected fewer elements in array"},
        {R"("loki")", "invalid type: string \"loki\", expected struct Destination"},
        {R"({"kind":"loki","environment":null})", "ok"},
        {R"({"kind":"loki","rings":null})", "rings: invalid type: null, expected a map"},
        {R"({"kind":"loki","rings":{"main":{"criticality":["a"],"tiers":["b"]}}})",
         "rings.main: duplicate field `criticality`"},
        {R"({"kind":"loki","rings":{"main":{"tier":[]}}})",
         "rings.main.tier: unknown field `tier`, expected one of `endpoints`, `criticality`, `tiers`, `realms`, "
         "`tenants`, `tenantTemplate`, `tls`, `auth`, `sheddable`"},
        {R"({"kind":"loki","rings":{"main":["a"]}})",
         "rings.main[0]: invalid type: string \"a\", expected a map"},
        {R"({"kind":"loki","rings":{"main":{"sheddable":1}}})",
         "rings.main.sheddable: invalid type: integer `1`, expected a boolean"},
        {R"({"kind":"loki","rings":{"main":{"tls":{"verifyHostname":"no"}}}})",
         "rings.main.tls.verifyHostname: invalid type: string \"no\", expected a boolean"},
        {R"({"kind":"loki","rings":{"main":{"tls":["ca.pem",true,false,true]}}})",
         "rings.main.tls: invalid length 4, expected fewer elements in array"},
        {R"({"kind":"loki","rings":{"main":{"tls":"ca.pem"}}})",
         "rings.main.tls: invalid type: string \"ca.pem\", expected struct DestinationTls"},
        {R"({"kind":"loki","rings":{"main":{"endpoints":{"w":5}}}})",
         "rings.main.endpoints.w: invalid type: integer `5`, expected a string"},
        // A plain string where a Secret reference belongs may be the secret
        // itself, so it is not echoed.
        {R"({"kind":"loki","rings":{"main":{"auth":{"password":"hunter2"}}}})",
         "rings.main.auth.password: invalid type: string (redacted), expected struct SecretRef"},
        {R"({"kind":"loki","rings":{"main":{"auth":{"token":{"name":"x"}}}}})",
         "rings.main.auth.token.name: unknown field `name`, expected `secretRef`"},
        {R"({"kind":"loki","retentions":{"hot":{"downsampling":false}}})",
         "retentions.hot: missing field `duration`"},
        {R"({"kind":"loki","retentions":{"hot":[]}})",
         "retentions.hot: invalid length 0, expected struct RetentionTier with 4 elements"},
        {R"({"kind":"loki","tenantOverrides":{"a":["x"]}})",
         "tenantOverrides.a: invalid type: sequence, expected a string"},
    };
    expect_failures<Destination>(cases);
}

}  // namespace
}  // namespace wm::spec
