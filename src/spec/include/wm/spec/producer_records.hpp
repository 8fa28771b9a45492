#pragma once
// The producer of a data stream (one element of a DataStream's `producers`)
// and the two nested records it may carry: an override of the ingress
// settings and the delivery settings of its senders.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/kinds.hpp"
#include "wm/core/selector.hpp"
#include "wm/spec/pipeline_records.hpp"
#include "wm/spec/record_fwd.hpp"
#include "wm/spec/value_forms.hpp"

namespace wm::spec {

// Whether a producer belongs to the managed fleet or sends from outside it.
enum class ProducerKind { Fleet, External };

template <>
struct EnumTraits<ProducerKind> {
    static std::span<const std::string_view> names();
};

// Credentials an ingress requires.
struct FabricIngressAuth {
    std::string username;
    SecretRef password;

    static const RecordDef<FabricIngressAuth>& schema();
    bool operator==(const FabricIngressAuth&) const = default;
};

struct IngressOverride {
    std::optional<InputProfile> protocol;
    std::optional<std::uint16_t> port;
    std::optional<bool> expose_route;  // absent differs from false
    std::optional<std::string> route_host;
    std::optional<std::string> via;
    std::optional<FabricIngressAuth> auth;

    static const RecordDef<IngressOverride>& schema();
    bool operator==(const IngressOverride&) const = default;
};

struct SenderDelivery {
    std::optional<std::string> timeout;  // a duration text
    std::optional<std::string> content_encoding;
    std::optional<std::string> database;
    std::optional<std::string> http_proxy;
    std::optional<SecretRef> tls_ca_secret;
    bool insecure_skip_verify = false;
    std::map<std::string, std::string> headers;
    std::vector<std::string> hosts;
    std::optional<std::string> topic;
    std::optional<std::uint64_t> max_message_bytes;
    std::optional<std::string> index;
    std::optional<SecretRef> api_key_secret;
    std::optional<std::string> route_name;
    std::optional<std::string> when;
    std::optional<std::string> codec;

    static const RecordDef<SenderDelivery>& schema();
    bool operator==(const SenderDelivery&) const = default;
};

struct StreamProducer {
    std::string name;
    std::optional<std::string> label;
    std::optional<ProducerKind> kind;
    std::optional<AgentKind> agent_kind;
    std::optional<LabelSelector> selector;
    std::optional<std::string> stage;
    bool direct = false;
    std::map<std::string, std::string> facets;
    std::vector<std::string> measurements;
    bool wire_senders = true;
    std::optional<IngressOverride> ingress;
    std::optional<SenderDelivery> delivery;

    static const RecordDef<StreamProducer>& schema();
    bool operator==(const StreamProducer&) const = default;
};

}  // namespace wm::spec
