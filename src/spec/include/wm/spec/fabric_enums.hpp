#pragma once
// Enumerations shared by the data fabric records: the signal a stream or a
// route carries, whether a metric policy is enforced, how a route delivers,
// and the kind of back end a destination is. Each is read from its exact name.

#include <span>
#include <string_view>

#include "wm/spec/record_fwd.hpp"

namespace wm::spec {

enum class SignalKind { Metrics, Logs, Traces };
enum class PolicyMode { Enforce, Observe };
enum class DeliveryMode { AckBlocking, BufferedDropNewest, DiskBuffered };
enum class DestinationKind { Thanos, Prometheus, Tempo, Elasticsearch, Kafka, Logstash, Otlp, Loki, GrafanaCloud };

// "metrics", "logs", "traces".
template <>
struct EnumTraits<SignalKind> {
    static std::span<const std::string_view> names();
};
// "enforce", "observe".
template <>
struct EnumTraits<PolicyMode> {
    static std::span<const std::string_view> names();
};
// "ack-blocking", "buffered-drop-newest", "disk-buffered".
template <>
struct EnumTraits<DeliveryMode> {
    static std::span<const std::string_view> names();
};
// "thanos", "prometheus", "tempo", "elasticsearch", "kafka", "logstash",
// "otlp", "loki", "grafana-cloud".
template <>
struct EnumTraits<DestinationKind> {
    static std::span<const std::string_view> names();
};

// The name a value is written as.
std::string_view signal_kind_name(SignalKind kind);
std::string_view policy_mode_name(PolicyMode mode);
std::string_view delivery_mode_name(DeliveryMode mode);
std::string_view destination_kind_name(DestinationKind kind);

}  // namespace wm::spec
