#include "wm/spec/producer_records.hpp"

#include <array>

#include "wm/spec/reader.hpp"

namespace wm::spec {

namespace {
constexpr std::array<std::string_view, 2> kProducerKindNames = {"fleet", "external"};
}  // namespace

std::span<const std::string_view> EnumTraits<ProducerKind>::names() { return kProducerKindNames; }

const RecordDef<FabricIngressAuth>& FabricIngressAuth::schema() {
    static const RecordDef<FabricIngressAuth> def{
        "FabricIngressAuth",
        {
            required("username", &FabricIngressAuth::username),
            required("password", &FabricIngressAuth::password),
        },
    };
    return def;
}

const RecordDef<IngressOverride>& IngressOverride::schema() {
    static const RecordDef<IngressOverride> def{
        "IngressOverride",
        {
            optional("protocol", &IngressOverride::protocol),
            optional("port", &IngressOverride::port),
            optional("exposeRoute", &IngressOverride::expose_route),
            optional("routeHost", &IngressOverride::route_host),
            optional("via", &IngressOverride::via),
            optional("auth", &IngressOverride::auth),
        },
    };
    return def;
}

const RecordDef<SenderDelivery>& SenderDelivery::schema() {
    static const RecordDef<SenderDelivery> def{
        "SenderDelivery",
        {
            optional("timeout", &SenderDelivery::timeout),
            optional("contentEncoding", &SenderDelivery::content_encoding),
            optional("database", &SenderDelivery::database),
            optional("httpProxy", &SenderDelivery::http_proxy),
            optional("tlsCaSecret", &SenderDelivery::tls_ca_secret),
            defaulted("insecureSkipVerify", &SenderDelivery::insecure_skip_verify, false),
            defaulted("headers", &SenderDelivery::headers),
            defaulted("hosts", &SenderDelivery::hosts),
            optional("topic", &SenderDelivery::topic),
            optional("maxMessageBytes", &SenderDelivery::max_message_bytes),
            optional("index", &SenderDelivery::index),
            optional("apiKeySecret", &SenderDelivery::api_key_secret),
            optional("routeName", &SenderDelivery::route_name),
            optional("when", &SenderDelivery::when),
            optional("codec", &SenderDelivery::codec),
        },
    };
    return def;
}

const RecordDef<StreamProducer>& StreamProducer::schema() {
    static const RecordDef<StreamProducer> def{
        "StreamProducer",
        {
            required("name", &StreamProducer::name),
            optional("label", &StreamProducer::label),
            optional("kind", &StreamProducer::kind),
            optional("agentKind", &StreamProducer::agent_kind),
            optional("selector", &StreamProducer::selector),
            optional("stage", &StreamProducer::stage),
            defaulted("direct", &StreamProducer::direct, false),
            defaulted("facets", &StreamProducer::facets),
            defaulted("measurements", &StreamProducer::measurements),
            defaulted("wireSenders", &StreamProducer::wire_senders, true),
            optional("ingress", &StreamProducer::ingress),
            optional("delivery", &StreamProducer::delivery),
        },
    };
    return def;
}

}  // namespace wm::spec
