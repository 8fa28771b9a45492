// Data fabric records written back to JSON: the omission rules of each record
// and a seeded random round trip over Destination, DataStream and Fabric.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "record_test_support.hpp"
#include "wm/core/json.hpp"
#include "wm/spec/document.hpp"
#include "wm/spec/document_writer.hpp"
#include "wm/spec/reader.hpp"

namespace wm::spec {
namespace {

using record_testing::json_value;

struct WriteCase {
    const char* input;
    const char* expected;
};

// Each input read, written (compared with the expected JSON) and read again.
template <class T>
void expect_all_written(std::initializer_list<WriteCase> cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        auto record = read_value<T>(json_value(c.input));
        ASSERT_TRUE(record) << record.error();
        Json written = to_json_value(*record);
        EXPECT_EQ(json::to_compact(written), json::to_compact(json_value(c.expected)));
        auto again = read_value<T>(written);
        ASSERT_TRUE(again) << again.error();
        EXPECT_TRUE(*again == *record);
    }
}

TEST(FabricWriter, DestinationRules) {
    expect_all_written<Destination>({
        {R"({"kind":"loki"})", R"({"kind":"loki"})"},
        {R"({"kind":"thanos","rings":{},"retentions":{},"tenantOverrides":{}})", R"({"kind":"thanos"})"},
    });
    expect_all_written<DestinationRing>({
        {R"({})", R"({"endpoints":{}})"},
        {R"({"sheddable":false,"tiers":[],"realms":[]})", R"({"endpoints":{}})"},
        // The second name is read into `criticality` and written under it.
        {R"({"tiers":["p1"],"sheddable":true})", R"({"criticality":["p1"],"endpoints":{},"sheddable":true})"},
    });
    expect_all_written<DestinationTls>({
        {R"({"verifyCertificate":true,"verifyHostname":true})", R"({})"},
        {R"({"verifyCertificate":false})", R"({"verifyCertificate":false})"},
        {R"({"verifyHostname":false,"caFile":""})", R"({"caFile":"","verifyHostname":false})"},
    });
    expect_all_written<RetentionTier>({
        {R"({"duration":"1d","downsampling":true})", R"({"duration":"1d"})"},
        {R"({"duration":"1d","downsampling":false})", R"({"downsampling":false,"duration":"1d"})"},
    });
}

TEST(FabricWriter, DataStreamRules) {
    // Hygiene is always written; at its defaults it is an empty object.
    expect_all_written<DataStream>({
        {R"({"signal":"metrics"})", R"({"hygiene":{},"signal":"metrics"})"},
        {R"({"signal":"traces","hygiene":{"dropEmptyLabels":false,"normalizeHostLabel":true}})",
         R"({"hygiene":{"normalizeHostLabel":true},"signal":"traces"})"},
    });
    expect_all_written<StreamIdentity>({
        {R"({"provider":"p","emitDiagnostics":true,"areas":[]})", R"({"provider":"p"})"},
        {R"({"provider":"p","emitDiagnostics":false})", R"({"emitDiagnostics":false,"provider":"p"})"},
    });
    expect_all_written<MetricPolicy>({{R"({})", R"({"mode":"enforce"})"}});
    expect_all_written<StreamProducer>({
        {R"({"name":"n","direct":false,"wireSenders":true})", R"({"name":"n"})"},
        {R"({"name":"n","direct":true,"wireSenders":false})", R"({"direct":true,"name":"n","wireSenders":false})"},
    });
    expect_all_written<IngressOverride>({
        {R"({"exposeRoute":false,"port":0})", R"({"exposeRoute":false,"port":0})"},
    });
    expect_all_written<SenderDelivery>({
        {R"({"insecureSkipVerify":false,"headers":{},"hosts":[]})", R"({})"},
        {R"({"insecureSkipVerify":true,"maxMessageBytes":0})", R"({"insecureSkipVerify":true,"maxMessageBytes":0})"},
    });
}

TEST(FabricWriter, FabricRules) {
    expect_all_written<Fabric>({{R"({})", R"({"routes":[]})"}});
    expect_all_written<FabricStage>({
        {R"({})", R"({"resources":{"replicas":2}})"},
        {R"({"agentKind":"vector","version":"0.60.0","resources":{"replicas":2}})", R"({"resources":{"replicas":2}})"},
        {R"({"agentKind":"alloy","version":"0.61.1","portRange":[8000,8100],"resources":{"replicas":0}})",
         R"({"agentKind":"alloy","portRange":[8000,8100],"resources":{"replicas":0},"version":"0.61.1"})"},
        // Only the exact default text is left out.
        {R"({"version":"0.60.0 "})", R"({"resources":{"replicas":2},"version":"0.60.0 "})"},
    });
    expect_all_written<FabricGateway>({
        {R"({"url":"u","targetStage":"s","insecureSkipVerify":false,"tlsCaSecret":{"secretRef":"ca_bundle"}})",
         R"({"targetStage":"s","tlsCaSecret":{"secretRef":"ca_bundle"},"url":"u"})"},
    });
    expect_all_written<ClassifyRule>({{R"({"name":"r"})", R"({"name":"r","setFacets":{},"when":{}})"}});
    expect_all_written<FabricRoute>({
        {R"({"name":"","continue":false,"target":{}})", R"({"target":{}})"},
        {R"({"name":"r","continue":true,"bufferEvents":0,"target":{"action":"discard"}})",
         R"({"bufferEvents":0,"continue":true,"name":"r","target":{"action":"discard"}})"},
    });
    // The sampling limits are written at their defaults too.
    expect_all_written<FabricMirror>({
        {R"({"name":"m","stage":"s","targetUrl":"u","ttl":"1h"})",
         R"({"maxSamples":20000,"name":"m","rateLimitPerSec":200,"stage":"s","targetUrl":"u","ttl":"1h"})"},
    });
    expect_all_written<FabricContractTest>({
        {R"({"name":"t","stream":"s","sample":{},"expect":{"dropped":false}})",
         R"({"expect":{"dropped":false},"name":"t","sample":{},"stream":"s"})"},
    });
}

// ---------------------------------------------------------------------------
// Seeded random records

class Gen {
public:
    explicit Gen(std::uint64_t seed) : rng_(seed) {}

    bool coin() { return std::uniform_int_distribution<int>(0, 1)(rng_) == 1; }
    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

    std::string text() {
        static const std::array<const char*, 8> kTexts = {"", "a", "web", "a.b", "0.60.0", "x y", "\u00fcml\u00e4ut", "q\"\\"};
        return kTexts[below(kTexts.size())];
    }
    std::optional<std::string> opt_text() { return coin() ? std::optional<std::string>(text()) : std::nullopt; }
    std::vector<std::string> texts() {
        std::vector<std::string> out(below(3));
        for (auto& t : out) t = text();
        return out;
    }
    std::map<std::string, std::string> text_map() {
        std::map<std::string, std::string> out;
        for (std::size_t n = below(3); n > 0; --n) out[text()] = text();
        return out;
    }
    std::uint16_t u16() { return pick<std::uint16_t>({0, 1, 8000, 65535}); }
    std::uint32_t u32() { return pick<std::uint32_t>({0, 1, 2, 200, 20000, 4294967295u}); }
    std::uint64_t u64() { return pick<std::uint64_t>({0, 1, 18446744073709551615ull}); }
    bool flag() { return coin(); }
    template <class E>
    E variant(std::size_t count) {
        return static_cast<E>(below(count));
    }
    AgentKind agent_kind() { return variant<AgentKind>(7); }
    SecretRef secret_ref() { return SecretRef{text()}; }
    LabelSelector selector() {
        static const std::array<const char*, 3> kSelectors = {
            R"({})",
            R"({"matchLabels":{"role":"web"}})",
            R"({"matchExpressions":[{"key":"stage","operator":"In","values":["prod","qa"]},{"key":"x","operator":"Exists"}]})",
        };
        return LabelSelector::from_value(json_value(kSelectors[below(kSelectors.size())])).value();
    }
    template <class T, class F>
    std::optional<T> maybe(F make) {
        if (coin()) return make();
        return std::nullopt;
    }
    template <class T, class F>
    std::vector<T> list(F make) {
        std::vector<T> out;
        for (std::size_t n = below(3); n > 0; --n) out.push_back(make());
        return out;
    }
    template <class T, class F>
    std::map<std::string, T> map(F make) {
        std::map<std::string, T> out;
        for (std::size_t n = below(3); n > 0; --n) out[text()] = make();
        return out;
    }

private:
    template <class T>
    T pick(std::initializer_list<T> values) {
        return *(values.begin() + below(values.size()));
    }
    std::mt19937_64 rng_;
};

Destination random_destination(Gen& g) {
    Destination d;
    d.kind = g.variant<DestinationKind>(9);
    d.environment = g.opt_text();
    d.connection = g.opt_text();
    d.tenant_format = g.opt_text();
    d.rings = g.map<DestinationRing>([&] {
        DestinationRing r;
        r.endpoints = g.text_map();
        r.criticality = g.texts();
        r.realms = g.texts();
        r.tenants = g.texts();
        r.tenant_template = g.opt_text();
        r.tls = g.maybe<DestinationTls>([&] { return DestinationTls{g.opt_text(), g.flag(), g.flag()}; });
        r.auth = g.maybe<DestinationAuth>([&] {
            return DestinationAuth{g.opt_text(), g.opt_text(), g.maybe<SecretRef>([&] { return g.secret_ref(); }),
                                   g.maybe<SecretRef>([&] { return g.secret_ref(); }), g.opt_text()};
        });
        r.sheddable = g.flag();
        return r;
    });
    d.retentions = g.map<RetentionTier>([&] { return RetentionTier{g.text(), g.flag(), g.opt_text(), g.texts()}; });
    d.tenant_overrides = g.text_map();
    return d;
}

StreamProducer random_producer(Gen& g) {
    StreamProducer p;
    p.name = g.text();
    p.label = g.opt_text();
    p.kind = g.maybe<ProducerKind>([&] { return g.variant<ProducerKind>(2); });
    p.agent_kind = g.maybe<AgentKind>([&] { return g.agent_kind(); });
    p.selector = g.maybe<LabelSelector>([&] { return g.selector(); });
    p.stage = g.opt_text();
    p.direct = g.flag();
    p.facets = g.text_map();
    p.measurements = g.texts();
    p.wire_senders = g.flag();
    p.ingress = g.maybe<IngressOverride>([&] {
        IngressOverride o;
        o.protocol = g.maybe<InputProfile>([&] { return g.variant<InputProfile>(7); });
        o.port = g.maybe<std::uint16_t>([&] { return g.u16(); });
        o.expose_route = g.maybe<bool>([&] { return g.flag(); });
        o.route_host = g.opt_text();
        o.via = g.opt_text();
        o.auth = g.maybe<FabricIngressAuth>([&] { return FabricIngressAuth{g.text(), g.secret_ref()}; });
        return o;
    });
    p.delivery = g.maybe<SenderDelivery>([&] {
        SenderDelivery s;
        s.timeout = g.opt_text();
        s.content_encoding = g.opt_text();
        s.database = g.opt_text();
        s.http_proxy = g.opt_text();
        s.tls_ca_secret = g.maybe<SecretRef>([&] { return g.secret_ref(); });
        s.insecure_skip_verify = g.flag();
        s.headers = g.text_map();
        s.hosts = g.texts();
        s.topic = g.opt_text();
        s.max_message_bytes = g.maybe<std::uint64_t>([&] { return g.u64(); });
        s.index = g.opt_text();
        s.api_key_secret = g.maybe<SecretRef>([&] { return g.secret_ref(); });
        s.route_name = g.opt_text();
        s.when = g.opt_text();
        s.codec = g.opt_text();
        return s;
    });
    return p;
}

DataStream random_data_stream(Gen& g) {
    DataStream d;
    d.fabric = g.opt_text();
    d.signal = g.variant<SignalKind>(3);
    d.tenant_prefix = g.opt_text();
    d.facets = g.text_map();
    d.producers = g.list<StreamProducer>([&] { return random_producer(g); });
    d.hygiene = StreamHygiene{g.flag(), g.flag(), g.texts(), g.opt_text(), g.text_map()};
    d.identity = g.maybe<StreamIdentity>([&] { return StreamIdentity{g.text(), g.opt_text(), g.texts(), g.flag()}; });
    d.metric_policy = g.maybe<MetricPolicy>([&] {
        MetricPolicy m;
        m.mode = g.variant<PolicyMode>(2);
        m.grafana_connection = g.opt_text();
        m.keep = g.texts();
        m.junk = g.texts();
        m.quarantine_expr = g.opt_text();
        m.quarantine = g.maybe<QuarantineTarget>(
            [&] { return QuarantineTarget{g.text(), g.text(), g.text(), g.opt_text()}; });
        return m;
    });
    d.log_contract = g.maybe<LogContract>([&] { return LogContract{g.text(), g.opt_text(), g.opt_text(), g.opt_text()}; });
    return d;
}

Fabric random_fabric(Gen& g) {
    Fabric f;
    f.facets = g.map<std::vector<std::string>>([&] { return g.texts(); });
    f.gateways = g.map<FabricGateway>([&] {
        FabricGateway w;
        w.label = g.opt_text();
        w.url = g.text();
        w.target_stage = g.text();
        w.target_port = g.maybe<std::uint16_t>([&] { return g.u16(); });
        w.backend_route_host = g.opt_text();
        w.from_stage = g.opt_text();
        w.tls_ca_secret = g.maybe<SecretRef>([&] { return g.secret_ref(); });
        w.insecure_skip_verify = g.flag();
        w.metrics_query = g.opt_text();
        return w;
    });
    f.stages = g.map<FabricStage>([&] {
        FabricStage s;
        s.label = g.opt_text();
        s.agent_kind = g.agent_kind();
        s.version = g.coin() ? std::string(kDefaultStageVersion) : g.text();
        s.connectors = g.texts();
        s.connector_selector = g.maybe<LabelSelector>([&] { return g.selector(); });
        s.host_selector = g.maybe<LabelSelector>([&] { return g.selector(); });
        s.base_domain = g.opt_text();
        s.port_range = g.maybe<std::pair<std::uint16_t, std::uint16_t>>([&] {
            auto first = g.u16();
            return std::pair{first, g.u16()};
        });
        s.entry_when = g.text_map();
        s.forward_to = g.opt_text();
        s.isolate_by = g.texts();
        s.sheddable_groups = g.texts();
        s.replicas_by_group = g.map<std::uint32_t>([&] { return g.u32(); });
        s.priority_classes = g.text_map();
        s.node_selector = g.text_map();
        s.resources = StageResources{g.u32(), g.opt_text(), g.opt_text(), g.opt_text()};
        return s;
    });
    f.classify = g.list<ClassifyRule>([&] {
        ClassifyMatch m;
        m.stream = g.opt_text();
        m.producer = g.opt_text();
        m.signal = g.maybe<SignalKind>([&] { return g.variant<SignalKind>(3); });
        m.tag_equals = g.text_map();
        m.tag_any_key = g.opt_text();
        m.tag_in = g.texts();
        m.name_prefix = g.opt_text();
        m.host_suffix = g.opt_text();
        return ClassifyRule{g.text(), m, g.text_map()};
    });
    f.routes = g.list<FabricRoute>([&] {
        FabricRoute r;
        r.name = g.text();
        r.from_stage = g.opt_text();
        r.continue_ = g.flag();
        r.signal = g.maybe<SignalKind>([&] { return g.variant<SignalKind>(3); });
        r.stream = g.opt_text();
        r.match_facets = g.text_map();
        r.delivery = g.maybe<DeliveryMode>([&] { return g.variant<DeliveryMode>(3); });
        r.buffer_events = g.maybe<std::uint32_t>([&] { return g.u32(); });
        r.target = RouteTarget{g.opt_text(), g.opt_text(), g.opt_text(), g.opt_text(), g.opt_text(), g.opt_text()};
        return r;
    });
    f.mirrors = g.list<FabricMirror>([&] {
        return FabricMirror{g.text(), g.text(), g.text_map(), g.texts(), g.text(), g.text(), g.u32(), g.u32()};
    });
    f.tests = g.list<FabricContractTest>([&] {
        FabricContractTest t;
        t.name = g.text();
        t.stream = g.text();
        t.producer = g.opt_text();
        t.facets = g.text_map();
        t.sample = SampleEvent{g.maybe<SignalKind>([&] { return g.variant<SignalKind>(3); }), g.opt_text(), g.text_map()};
        t.expect = ExpectedOutcome{g.opt_text(), g.opt_text(), g.opt_text(), g.texts(), g.opt_text(), g.opt_text(),
                                   g.maybe<bool>([&] { return g.flag(); })};
        return t;
    });
    return f;
}

// The record goes through its written value, through the JSON text of that
// value and through a whole document, and comes back equal each time.
template <class T>
void expect_round_trip(const T& record, SpecKind kind, std::uint64_t seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Json written = to_json_value(record);
    auto again = read_value<T>(written);
    ASSERT_TRUE(again) << again.error() << "\n" << json::to_pretty(written);
    ASSERT_TRUE(*again == record) << json::to_pretty(written);
    EXPECT_EQ(to_json_value(*again), written);

    auto reparsed = json::parse(json::to_compact(written));
    ASSERT_TRUE(reparsed) << reparsed.error();
    auto from_text = read_value<T>(*reparsed);
    ASSERT_TRUE(from_text) << from_text.error();
    EXPECT_TRUE(*from_text == record) << json::to_pretty(written);

    SpecDocument document{kind, Metadata{"n", "o", std::nullopt, {}}, SpecBody(std::in_place_type<T>, record)};
    auto read_document = read_spec_document(to_json_value(document));
    ASSERT_TRUE(read_document) << read_document.error();
    EXPECT_TRUE(*read_document == document);
}

TEST(FabricWriter, SeededRandomRoundTrip) {
    constexpr std::uint64_t kFirstSeed = 20261214;
    for (std::uint64_t seed = kFirstSeed; seed < kFirstSeed + 300; ++seed) {
        Gen g(seed);
        expect_round_trip(random_destination(g), SpecKind::Destination, seed);
        expect_round_trip(random_data_stream(g), SpecKind::DataStream, seed);
        expect_round_trip(random_fabric(g), SpecKind::Fabric, seed);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace wm::spec
